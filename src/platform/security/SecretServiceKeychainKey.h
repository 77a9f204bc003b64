#pragma once

#include <memory>
#include <mutex>
#include <optional>

#include "platform/security/KeychainKeySource.h"

namespace security {

// The key in the desktop's Secret Service (the login keyring of GNOME, KDE and others,
// through libsecret): one item per keychain folder, labelled "Lirvane keychain key" and
// found by the folder's path. The service is asked over the session bus; without a
// session bus, or without a service on it, the source is not available.
class SecretServiceKeychainKey : public KeychainKeySource {
  public:
    static std::shared_ptr<SecretServiceKeychainKey> shared();

    bool isAvailable() override;
    Status load(const std::filesystem::path& directory, KeychainKey& key) override;
    long save(const std::filesystem::path& directory, const KeychainKey& key) override;
    long remove(const std::filesystem::path& directory) override;
    // The service keeps one key per folder: a damaged one is replaced by the next save.
    long setAside(const std::filesystem::path& directory, const std::string& suffix) override;
    std::string description(const std::filesystem::path& directory) const override;

    // Whether the environment names a session bus (without one the service is not asked:
    // starting a bus on the spot is not ours to do).
    static bool hasSessionBus();

  private:
    std::mutex mutex_;
    std::optional<bool> available_;  // asked once per process
};

}  // namespace security

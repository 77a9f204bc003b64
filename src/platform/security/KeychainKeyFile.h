#pragma once

#include "platform/security/KeychainKeySource.h"

namespace security {

// The key in "keychain.key" beside the store: 32 bytes in a file only its owner can read
// (0600, in the 0700 keychain folder), never followed through a symbolic link.
class KeychainKeyFile : public KeychainKeySource {
  public:
    static std::filesystem::path path(const std::filesystem::path& directory);

    bool isAvailable() override { return true; }
    Status load(const std::filesystem::path& directory, KeychainKey& key) override;
    long save(const std::filesystem::path& directory, const KeychainKey& key) override;
    long remove(const std::filesystem::path& directory) override;
    long setAside(const std::filesystem::path& directory, const std::string& suffix) override;
    std::string description(const std::filesystem::path& directory) const override;
};

}  // namespace security

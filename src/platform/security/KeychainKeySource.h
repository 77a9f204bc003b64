#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

namespace security {

// The key that seals a keychain's store.
using KeychainKey = std::array<std::uint8_t, 32>;

// Where the key of the keychain in a folder is kept: a file beside the store
// (KeychainKeyFile) or the desktop's Secret Service (SecretServiceKeychainKey).
class KeychainKeySource {
  public:
    enum class Status {
        Found,
        // Nothing is kept: a store sealed with the key can never be opened again.
        Absent,
        // Something is kept, but it is not a key.
        Damaged,
        // It cannot be read now (an I/O error, a service that does not answer or stays
        // locked); nothing about the key is known.
        Unavailable,
    };

    virtual ~KeychainKeySource() = default;

    // Whether the source can keep keys at all here and now.
    virtual bool isAvailable() = 0;
    virtual Status load(const std::filesystem::path& directory, KeychainKey& key) = 0;
    // Keeps `key` in place of any other. errSecSuccess or the failure's status.
    virtual long save(const std::filesystem::path& directory, const KeychainKey& key) = 0;
    // Forgets the key; errSecSuccess also when there was none.
    virtual long remove(const std::filesystem::path& directory) = 0;
    // Keeps a damaged key for inspection under a name ending in `suffix` (where the
    // source has names), out of the way of a new one.
    virtual long setAside(const std::filesystem::path& directory, const std::string& suffix) = 0;
    // What protects the key, in words for the user.
    virtual std::string description(const std::filesystem::path& directory) const = 0;
};

}  // namespace security

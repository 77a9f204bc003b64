#pragma once

#include <filesystem>
#include <vector>

#include "platform/security/KeychainItem.h"

namespace security {

// The keychain's file: every item in one document, sealed with AES-256-GCM under a random
// key kept in a file of its own. Both files are 0600 in a 0700 folder and are replaced
// atomically (temporary file, then rename). The folder is outside the sandbox, so the
// items outlive a reinstallation.
class KeychainStore {
  public:
    explicit KeychainStore(std::filesystem::path directory);

    const std::filesystem::path& directory() const { return directory_; }
    std::filesystem::path storePath() const;
    std::filesystem::path keyPath() const;

    // An advisory lock on the folder, held for the life of the object: shared for
    // reading, exclusive for changing. It keeps other processes (and other stores on the
    // same folder) from interleaving their read-modify-write cycles.
    class Lock {
      public:
        Lock(const KeychainStore& store, bool exclusive);
        ~Lock();
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

      private:
        int fd_ = -1;
    };

    struct Contents {
        std::vector<KeychainItem> items;
        // errSecSuccess (also when nothing is stored yet); errSecDecode when the store
        // cannot be opened (key missing or wrong, contents altered or malformed);
        // errSecIO when it cannot be read.
        long status = errSecSuccess;
    };
    Contents load() const;

    // Replaces the stored items; creates the folder and the key on first use. Returns a
    // status code.
    long save(const std::vector<KeychainItem>& items) const;

    // Moves an unreadable store aside ("….damaged") so that new items can be kept; the
    // old file stays for inspection and is never read again.
    void setAsideDamaged() const;

  private:
    std::filesystem::path directory_;
};

}  // namespace security

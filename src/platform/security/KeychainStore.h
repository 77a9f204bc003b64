#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/security/KeychainItem.h"
#include "platform/security/KeychainKeySource.h"

namespace security {

class KeychainKeyFile;

// The keychain's file: every item in one document, sealed with AES-256-GCM under a random
// key. The key is kept in the desktop's Secret Service when one answers as the first item
// is stored (the folder then holds "keychain.secret-service"), else in "keychain.key", a
// file only its owner can read; a key file is moved into the Secret Service as soon as one
// answers. The store is 0600 in a 0700 folder and is replaced atomically (temporary file,
// then rename). The folder is outside the sandbox, so the items outlive a reinstallation.
class KeychainStore {
  public:
    // `secretService`: where keys may be kept beyond the folder; null keeps them in files
    // (and finds no key that is in the service).
    explicit KeychainStore(std::filesystem::path directory,
                           std::shared_ptr<KeychainKeySource> secretService = nullptr);

    // What a keychain keeps of its store from one operation to the next: the sealed file as
    // last read or written, the key that opened it and the items it holds. A store whose
    // file still holds those bytes, and whose key is still that key, is not decrypted and
    // read again. Wiped when dropped.
    struct Memo {
        std::filesystem::path store;
        Bytes sealed;
        KeychainKey key{};
        std::vector<KeychainItem> items;
        Memo() = default;
        Memo(const Memo&) = delete;
        Memo& operator=(const Memo&) = delete;
        ~Memo();
    };
    // Where load() and save() keep the memo and find it (the slot stays the caller's).
    void useMemo(std::unique_ptr<Memo>* slot) { memo_ = slot; }

    const std::filesystem::path& directory() const { return directory_; }
    std::filesystem::path storePath() const;
    std::filesystem::path keyPath() const;
    std::filesystem::path secretServiceMarkerPath() const;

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
        // errSecSuccess (also when nothing is stored yet); errSecDecode when the store is
        // damaged: its contents, length or tag are wrong, or its key is gone or is no key;
        // errSecIO when the store or its key file cannot be read now; errSecNotAvailable
        // when the Secret Service holding the key does not answer or stays locked.
        long status = errSecSuccess;
    };
    Contents load() const;

    // Replaces the stored items; creates the folder and the key on first use. Returns a
    // status code: errSecAllocate, with the store left as it was, when the items would make a
    // store longer than load() reads (16 MiB).
    long save(const std::vector<KeychainItem>& items) const;

    // Moves a damaged store aside under a name no earlier one has ("….damaged",
    // "….damaged-2", …), so that new items can be kept; the old file stays for inspection
    // and is never read again. errSecIO when it cannot be moved.
    long setAsideDamaged() const;

    // What protects the store's key, in words for the user.
    std::string keyProtection() const;

  private:
    bool keyIsInSecretService() const;
    KeychainKeySource* keySource() const;
    // The key to seal with: the one kept, or a new one kept where it belongs.
    long prepareKey(KeychainKey& key) const;
    void moveKeyToSecretService(const KeychainKey& key) const;
    bool writeSecretServiceMarker() const;
    void remember(Bytes sealed, const KeychainKey& key,
                  const std::vector<KeychainItem>& items) const;
    void forget() const;

    std::filesystem::path directory_;
    std::shared_ptr<KeychainKeyFile> keyFile_;
    std::shared_ptr<KeychainKeySource> secretService_;
    mutable std::string damagedSuffix_;  // of the store set aside last
    std::unique_ptr<Memo>* memo_ = nullptr;
};

}  // namespace security

#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/security/KeychainItem.h"
#include "platform/security/KeychainStore.h"

namespace security {

class KeychainKeySource;

// The keychain: generic-password items identified by (service, account), kept in an
// encrypted store (see KeychainStore) outside the sandbox, so that its items outlive a
// reinstallation (a sandbox emptied and made again at the same place), and one per sandbox,
// so that each member trying the program on one machine has a keychain of its own. Failures are
// reported as errors of the OS-status domain whose code is the platform's status (errSec…); nothing
// about the items, least of all their data, is ever logged. Safe to use from any thread.
//
// A store that cannot be read now (errSecIO, errSecNotAvailable) fails the operation and
// is left as it is; only a damaged one (errSecDecode) is set aside for a fresh one.
class Keychain {
  public:
    // The shared keychain follows the sandbox, $LIRVANE_KEYCHAIN_DIR and
    // $LIRVANE_KEYCHAIN_KEY, read again at every operation.
    //
    // Before sandboxes had their own, every sandbox kept its items in one folder outside
    // them (legacyDirectory). A sandbox that was in use then (its preferences are stored)
    // and has no keychain of its own yet takes a copy of those items the first time its
    // keychain is used, sealed under a key of its own; the old folder is left as it is, for
    // the other sandboxes that used it. While the old store cannot be read (a locked
    // keyring), such a sandbox goes on using it where it is.
    static Keychain& shared();
    Keychain() = default;
    // A keychain kept in `directory`, whatever the environment says.
    explicit Keychain(std::filesystem::path directory);
    // …whose key may be kept in `secretService` (null: only in a key file).
    Keychain(std::filesystem::path directory, std::shared_ptr<KeychainKeySource> secretService);

    // $LIRVANE_KEYCHAIN_DIR, else the sandbox's own folder under legacyDirectory()
    // ("sandboxes/<sandboxKey>"); empty when there is no sandbox or no such folder (every
    // operation then fails with errSecNotAvailable).
    static std::filesystem::path defaultDirectory();
    // The name of a sandbox's keychain folder: a digest of the sandbox's full path, the same
    // for every spelling of that path.
    static std::string sandboxKey(const std::filesystem::path& home);
    // Where every sandbox kept its items before: $XDG_CONFIG_HOME/lirvane-keychain, else
    // $HOME/.config/lirvane-keychain; empty when neither is set.
    static std::filesystem::path legacyDirectory();
    static constexpr const char* kSandboxesFolder = "sandboxes";
    std::filesystem::path directory() const;
    // The desktop's Secret Service, unless $LIRVANE_KEYCHAIN_KEY is "file".
    static std::shared_ptr<KeychainKeySource> defaultSecretService();
    // What protects the store's key, in words for the user.
    std::string keyProtection();

    // The error of a status code (kOSStatusErrorDomain).
    static foundation::Error osStatusError(long status);

    // --- Generic passwords by (account, service) ---

    // The item's data; nullopt when absent (error errSecItemNotFound) or when the store
    // cannot be read.
    std::optional<Bytes> dataForAccount(std::string_view account, std::string_view service,
                                        foundation::Error* error = nullptr);
    // The item's data as UTF-8 text; nullopt also when the data is not UTF-8
    // (error errSecDecode).
    std::optional<std::string> stringForAccount(std::string_view account, std::string_view service,
                                                foundation::Error* error = nullptr);
    // Updates the existing item's data, modification date and accessibility, or adds a
    // new item with creation and modification dates; accessibility "AfterFirstUnlock".
    bool setData(ByteView data, std::string_view account, std::string_view service,
                 foundation::Error* error = nullptr);
    bool setString(std::string_view text, std::string_view account, std::string_view service,
                   foundation::Error* error = nullptr);
    // YES only when an item was deleted; a missing one gives errSecItemNotFound.
    bool deleteItem(std::string_view account, std::string_view service,
                    foundation::Error* error = nullptr);

    // --- Items by query ---

    // Every matching item in the order they were added; none gives an empty list and
    // errSecItemNotFound.
    std::vector<KeychainItem> search(const KeychainQuery& query,
                                     foundation::Error* error = nullptr);
    // The first matching item.
    std::optional<KeychainItem> find(const KeychainQuery& query,
                                     foundation::Error* error = nullptr);
    // Adds an item (class, access group, service, account, accessibility, data; the dates
    // are set here). errSecDuplicateItem when (service, account) is taken, errSecParam for
    // another class or an unknown accessibility.
    bool add(const KeychainItem& item, foundation::Error* error = nullptr);
    // Applies `changes` to every matching item and stamps its modification date.
    // errSecItemNotFound when nothing matches, errSecDuplicateItem when the new service
    // and account would collide with another item (then nothing changes).
    bool update(const KeychainQuery& query, const KeychainChanges& changes,
                foundation::Error* error = nullptr);
    // Deletes every matching item; errSecItemNotFound when nothing matched.
    bool remove(const KeychainQuery& query, foundation::Error* error = nullptr);

  private:
    KeychainStore store();
    // The store of a sandbox's keychain, after taking over the legacy items it is owed (see
    // shared()); the legacy store itself while those cannot be read.
    KeychainStore sandboxStore(const std::filesystem::path& directory,
                               const std::shared_ptr<KeychainKeySource>& secretService);

    std::filesystem::path fixedDirectory_;
    std::shared_ptr<KeychainKeySource> secretService_;
    bool fixedSecretService_ = false;
    std::mutex mutex_;
    // What the last operation saw of the store, so that the next one need not decrypt it.
    std::unique_ptr<KeychainStore::Memo> memo_;
    // The sandbox keychains whose legacy items have been settled this run.
    std::vector<std::filesystem::path> settled_;
};

}  // namespace security

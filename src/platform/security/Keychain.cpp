#include "platform/security/Keychain.h"

#include <algorithm>
#include <cstdlib>
#include <set>
#include <system_error>
#include <utility>

#include "platform/foundation/Clock.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/Shared.h"
#include "platform/foundation/Text.h"
#include "platform/security/Digest.h"
#include "platform/security/KeychainStore.h"
#include "platform/security/SecretServiceKeychainKey.h"

namespace security {

namespace {

bool fail(foundation::Error* error, long status) {
    if (error)
        *error = Keychain::osStatusError(status);
    return false;
}

double now() {
    return foundation::Clock::current().now();
}

bool isUTF8(std::string_view text) {
    return foundation::text::isValidUtf8(text);
}

bool isUTF8(ByteView bytes) {
    return isUTF8(textOf(bytes));
}

// Attribute values are text; data is the only place for arbitrary bytes.
bool hasTextAttributes(const KeychainItem& item) {
    return isUTF8(item.accessGroup) && isUTF8(item.service) && isUTF8(item.account);
}

bool hasTextAttributes(const KeychainChanges& changes) {
    for (const auto* value : {&changes.accessGroup, &changes.service, &changes.account}) {
        if (*value && !isUTF8(**value))
            return false;
    }
    return true;
}

KeychainQuery queryFor(std::string_view account, std::string_view service) {
    KeychainQuery query;
    query.itemClass = kSecClassGenericPassword;
    query.service = std::string(service);
    query.account = std::string(account);
    return query;
}

// Runs `change` on the stored items under the exclusive lock and saves them when it
// reports success. A damaged store is set aside first: its items are lost either way, and
// refusing every write from then on would leave the application unable to sign in. A store
// that cannot be read now (I/O, a locked or absent Secret Service) fails the operation and
// stays as it is.
template <class Change>
bool mutate(const KeychainStore& store, foundation::Error* error, Change change) {
    if (store.directory().empty())
        return fail(error, errSecNotAvailable);
    KeychainStore::Lock lock(store, true);
    auto contents = store.load();
    if (contents.status == errSecDecode) {
        if (long status = store.setAsideDamaged(); status != errSecSuccess)
            return fail(error, status);
        contents = {};
    } else if (contents.status != errSecSuccess) {
        return fail(error, contents.status);
    }
    long status = change(contents.items);
    if (status != errSecSuccess)
        return fail(error, status);
    status = store.save(contents.items);
    if (status != errSecSuccess)
        return fail(error, status);
    return true;
}

}  // namespace

Keychain& Keychain::shared() {
    return foundation::Shared<Keychain>::instance();
}

Keychain::Keychain(std::filesystem::path directory) : fixedDirectory_(std::move(directory)) {}

Keychain::Keychain(std::filesystem::path directory,
                   std::shared_ptr<KeychainKeySource> secretService)
    : fixedDirectory_(std::move(directory)),
      secretService_(std::move(secretService)),
      fixedSecretService_(true) {}

namespace {

bool keychainFolderIsGiven() {
    const char* dir = std::getenv("LIRVANE_KEYCHAIN_DIR");
    return dir && *dir;
}

// Whether the sandbox was in use already: the application has stored its preferences there.
bool sandboxWasUsed(const std::filesystem::path& home) {
    std::error_code ec;
    for (std::filesystem::directory_iterator it(home / "Library" / "Preferences", ec), end;
         !ec && it != end; it.increment(ec)) {
        if (it->is_regular_file(ec))
            return true;
    }
    return false;
}

}  // namespace

std::filesystem::path Keychain::defaultDirectory() {
    if (keychainFolderIsGiven())
        return std::getenv("LIRVANE_KEYCHAIN_DIR");
    // No sandbox: nothing falls back to a shared or the current folder.
    if (foundation::Sandbox::defaultHome().empty() && !foundation::Sandbox::hasHome())
        return {};
    const auto root = legacyDirectory();
    if (root.empty())
        return {};
    return root / kSandboxesFolder / sandboxKey(foundation::Sandbox::home());
}

std::string Keychain::sandboxKey(const std::filesystem::path& home) {
    std::error_code ec;
    auto canonical = std::filesystem::weakly_canonical(std::filesystem::absolute(home, ec), ec);
    if (ec)
        canonical = home.lexically_normal();
    if (canonical.has_relative_path() && !canonical.has_filename())
        canonical = canonical.parent_path();  // "…/home/" is "…/home"
    return Digest::sha256Hex(std::string_view(canonical.native())).substr(0, 32);
}

std::filesystem::path Keychain::legacyDirectory() {
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config) {
        return std::filesystem::path(config) / "lirvane-keychain";
    }
    // No folder of the user's own: nothing falls back to a shared or the current folder.
    const char* home = std::getenv("HOME");
    if (!home || !*home)
        return {};
    return std::filesystem::path(home) / ".config" / "lirvane-keychain";
}

std::shared_ptr<KeychainKeySource> Keychain::defaultSecretService() {
    if (const char* choice = std::getenv("LIRVANE_KEYCHAIN_KEY");
        choice && std::string_view(choice) == "file") {
        return nullptr;
    }
    return SecretServiceKeychainKey::shared();
}

std::filesystem::path Keychain::directory() const {
    return fixedDirectory_.empty() ? defaultDirectory() : fixedDirectory_;
}

KeychainStore Keychain::store() {
    auto secretService = fixedSecretService_ ? secretService_ : defaultSecretService();
    auto current = [&] {
        if (!fixedDirectory_.empty() || keychainFolderIsGiven())
            return KeychainStore(directory(), secretService);
        const auto folder = directory();
        if (folder.empty())
            return KeychainStore(folder, secretService);
        return sandboxStore(folder, secretService);
    }();
    current.useMemo(&memo_);
    return current;
}

KeychainStore Keychain::sandboxStore(const std::filesystem::path& directory,
                                     const std::shared_ptr<KeychainKeySource>& secretService) {
    KeychainStore own(directory, secretService);
    if (std::find(settled_.begin(), settled_.end(), directory) != settled_.end())
        return own;
    // The keychain's own folders above the sandbox's, as an earlier version may have left
    // them under a wide umask: another user who may write in them could move a sandbox's
    // keychain away.
    foundation::FileManager::narrowOwnFolder(directory.parent_path());
    foundation::FileManager::narrowOwnFolder(directory.parent_path().parent_path());
    const auto legacy = legacyDirectory();
    std::error_code ec;
    if (legacy.empty() || std::filesystem::exists(own.storePath(), ec) ||
        !sandboxWasUsed(foundation::Sandbox::home())) {
        settled_.push_back(directory);
        return own;
    }
    KeychainStore old(legacy, secretService);
    if (!std::filesystem::exists(old.storePath(), ec)) {
        settled_.push_back(directory);
        return own;
    }
    KeychainStore::Contents contents;
    {
        KeychainStore::Lock lock(old, false);
        contents = old.load();
    }
    if (contents.status == errSecDecode) {
        // Nothing can be read from it, now or later.
        settled_.push_back(directory);
        return own;
    }
    if (contents.status != errSecSuccess)
        return old;
    KeychainStore::Lock lock(own, true);
    if (!std::filesystem::exists(own.storePath(), ec) && own.save(contents.items) != errSecSuccess)
        return old;
    settled_.push_back(directory);
    return own;
}

std::string Keychain::keyProtection() {
    std::lock_guard guard(mutex_);
    auto current = store();
    if (current.directory().empty())
        return "nothing: there is no keychain folder";
    KeychainStore::Lock lock(current, false);
    return current.keyProtection();
}

foundation::Error Keychain::osStatusError(long status) {
    return foundation::Error(foundation::kOSStatusErrorDomain, status);
}

std::vector<KeychainItem> Keychain::search(const KeychainQuery& query, foundation::Error* error) {
    std::lock_guard guard(mutex_);
    auto current = store();
    if (current.directory().empty()) {
        fail(error, errSecNotAvailable);
        return {};
    }
    KeychainStore::Lock lock(current, false);
    auto contents = current.load();
    std::vector<KeychainItem> found;
    for (auto& item : contents.items) {
        if (query.matches(item))
            found.push_back(std::move(item));
    }
    if (contents.status != errSecSuccess) {
        fail(error, contents.status);
    } else if (found.empty()) {
        fail(error, errSecItemNotFound);
    }
    return found;
}

std::optional<KeychainItem> Keychain::find(const KeychainQuery& query, foundation::Error* error) {
    auto found = search(query, error);
    if (found.empty())
        return std::nullopt;
    return std::move(found.front());
}

std::optional<Bytes> Keychain::dataForAccount(std::string_view account, std::string_view service,
                                              foundation::Error* error) {
    auto item = find(queryFor(account, service), error);
    if (!item)
        return std::nullopt;
    return std::move(item->data);
}

std::optional<std::string> Keychain::stringForAccount(std::string_view account,
                                                      std::string_view service,
                                                      foundation::Error* error) {
    auto data = dataForAccount(account, service, error);
    if (!data)
        return std::nullopt;
    if (!isUTF8(*data)) {
        fail(error, errSecDecode);
        return std::nullopt;
    }
    return std::string(textOf(*data));
}

bool Keychain::setData(ByteView data, std::string_view account, std::string_view service,
                       foundation::Error* error) {
    if (!isUTF8(account) || !isUTF8(service))
        return fail(error, errSecParam);
    std::lock_guard guard(mutex_);
    auto query = queryFor(account, service);
    return mutate(store(), error, [&](std::vector<KeychainItem>& items) {
        double stamp = now();
        for (auto& item : items) {
            if (!query.matches(item))
                continue;
            item.data.assign(data.begin(), data.end());
            item.modificationDate = stamp;
            item.accessible = kSecAttrAccessibleAfterFirstUnlock;
            return errSecSuccess;
        }
        KeychainItem item;
        item.service = std::string(service);
        item.account = std::string(account);
        item.accessible = kSecAttrAccessibleAfterFirstUnlock;
        item.creationDate = item.modificationDate = stamp;
        item.data.assign(data.begin(), data.end());
        items.push_back(std::move(item));
        return errSecSuccess;
    });
}

bool Keychain::setString(std::string_view text, std::string_view account, std::string_view service,
                         foundation::Error* error) {
    return setData(bytesOf(text), account, service, error);
}

bool Keychain::deleteItem(std::string_view account, std::string_view service,
                          foundation::Error* error) {
    return remove(queryFor(account, service), error);
}

bool Keychain::add(const KeychainItem& newItem, foundation::Error* error) {
    if (newItem.itemClass != kSecClassGenericPassword || !hasTextAttributes(newItem)) {
        return fail(error, errSecParam);
    }
    if (!newItem.accessible.empty() && !isKnownAccessibility(newItem.accessible)) {
        return fail(error, errSecParam);
    }
    std::lock_guard guard(mutex_);
    return mutate(store(), error, [&](std::vector<KeychainItem>& items) {
        for (const auto& item : items) {
            if (item.service == newItem.service && item.account == newItem.account) {
                return errSecDuplicateItem;
            }
        }
        KeychainItem item = newItem;
        if (item.accessible.empty())
            item.accessible = kSecAttrAccessibleWhenUnlocked;
        item.creationDate = item.modificationDate = now();
        items.push_back(std::move(item));
        return errSecSuccess;
    });
}

bool Keychain::update(const KeychainQuery& query, const KeychainChanges& changes,
                      foundation::Error* error) {
    if ((changes.accessible && !isKnownAccessibility(*changes.accessible)) ||
        !hasTextAttributes(changes)) {
        return fail(error, errSecParam);
    }
    std::lock_guard guard(mutex_);
    return mutate(store(), error, [&](std::vector<KeychainItem>& items) {
        std::vector<KeychainItem> updated = items;
        bool any = false;
        double stamp = now();
        for (auto& item : updated) {
            if (!query.matches(item))
                continue;
            any = true;
            if (changes.accessGroup)
                item.accessGroup = *changes.accessGroup;
            if (changes.service)
                item.service = *changes.service;
            if (changes.account)
                item.account = *changes.account;
            if (changes.accessible)
                item.accessible = *changes.accessible;
            if (changes.data)
                item.data = *changes.data;
            item.modificationDate = stamp;
        }
        if (!any)
            return errSecItemNotFound;
        std::set<std::pair<std::string, std::string>> keys;
        for (const auto& item : updated) {
            if (!keys.emplace(item.service, item.account).second)
                return errSecDuplicateItem;
        }
        items = std::move(updated);
        return errSecSuccess;
    });
}

bool Keychain::remove(const KeychainQuery& query, foundation::Error* error) {
    std::lock_guard guard(mutex_);
    return mutate(store(), error, [&](std::vector<KeychainItem>& items) {
        auto before = items.size();
        std::erase_if(items, [&](const KeychainItem& item) { return query.matches(item); });
        return items.size() == before ? errSecItemNotFound : errSecSuccess;
    });
}

}  // namespace security

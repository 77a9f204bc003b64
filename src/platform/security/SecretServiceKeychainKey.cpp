/*
 * Keeps a keychain's key as Base64 text in the Secret Service, through libsecret functions
 * resolved at run time. An item is found by a single attribute, "keychain", which holds the
 * folder's path, so load(), save() and remove() must be given the same spelling of it.
 * isAvailable() is the gate: it loads the library and tries the connection, and the methods that
 * talk to the service call it before secretLibrary(), which dereferences its pointer unchecked.
 * Its answer is cached under the mutex for the life of the object.
 */
#include "platform/security/SecretServiceKeychainKey.h"

#include <libsecret/secret.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <string>

#include "platform/foundation/RuntimeLibrary.h"
#include "platform/security/Base64.h"
#include "platform/security/KeychainItem.h"
#include "platform/security/SecureMemory.h"

namespace security {
namespace {

constexpr const char* kLabel = "Lirvane keychain key";

// Built once and kept for the whole run, so the pointer stays valid. The attribute slots left
// zeroed end the list, and with no flags set a search matches the schema's name as well as the
// attribute.
const SecretSchema* schema() {
    static const SecretSchema value = [] {
        SecretSchema made{};
        made.name = "org.lirvane.KeychainKey";
        made.flags = SECRET_SCHEMA_NONE;
        made.attributes[0] = {"keychain", SECRET_SCHEMA_ATTRIBUTE_STRING};
        return made;
    }();
    return &value;
}

// libsecret, opened when the service is first asked for, not linked: a start without a
// session bus (headless, the tests) never loads it nor the libraries it brings.
struct SecretLibrary {
    // decltype only takes the type from the header and never evaluates its operand, so these
    // members create no link-time reference to libsecret.
    decltype(&::secret_service_get_sync) serviceGet = nullptr;
    decltype(&::secret_service_search_sync) serviceSearch = nullptr;
    decltype(&::secret_item_get_locked) itemGetLocked = nullptr;
    decltype(&::secret_item_get_secret) itemGetSecret = nullptr;
    decltype(&::secret_value_get) valueGet = nullptr;
    decltype(&::secret_value_unref) valueUnref = nullptr;
    decltype(&::secret_password_store_sync) passwordStore = nullptr;
    decltype(&::secret_password_clear_sync) passwordClear = nullptr;

    // nullptr when the library or one of its functions is missing.
    static const SecretLibrary* get() {
        return foundation::loadOnce<SecretLibrary>(
            [](SecretLibrary* library, std::string* failure) {
                foundation::RuntimeLibrary opened;
                return opened.open("libsecret-1.so.0", "libsecret", failure) &&
                       opened.resolve(library->serviceGet, "secret_service_get_sync", failure) &&
                       opened.resolve(library->serviceSearch, "secret_service_search_sync",
                                      failure) &&
                       opened.resolve(library->itemGetLocked, "secret_item_get_locked", failure) &&
                       opened.resolve(library->itemGetSecret, "secret_item_get_secret", failure) &&
                       opened.resolve(library->valueGet, "secret_value_get", failure) &&
                       opened.resolve(library->valueUnref, "secret_value_unref", failure) &&
                       opened.resolve(library->passwordStore, "secret_password_store_sync",
                                      failure) &&
                       opened.resolve(library->passwordClear, "secret_password_clear_sync",
                                      failure);
            },
            nullptr);
    }
};

// The library once isAvailable() has found it.
const SecretLibrary& secretLibrary() {
    return *SecretLibrary::get();
}

// A GLib call expects the error pointer to be null beforehand and hands over ownership of what it
// sets, so use a new holder for each call.
struct ErrorHolder {
    GError* error = nullptr;
    ~ErrorHolder() {
        if (error)
            g_error_free(error);
    }
};

// The text kept in the service: the key in Base64, wiped when it goes.
struct KeyText {
    std::string text;
    ~KeyText() { SecureMemory::wipe(text); }
};

}  // namespace

// One instance for all callers, so the bus is asked once and they share the cached answer.
std::shared_ptr<SecretServiceKeychainKey> SecretServiceKeychainKey::shared() {
    static auto instance = std::make_shared<SecretServiceKeychainKey>();
    return instance;
}

bool SecretServiceKeychainKey::hasSessionBus() {
    // An empty variable counts as unset. The second try is the usual socket, for example
    // /run/user/1000/bus when XDG_RUNTIME_DIR is /run/user/1000; the error_code overload turns a
    // failed lookup into false instead of an exception.
    if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address)
        return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::error_code ec;
    return runtime && *runtime &&
           std::filesystem::exists(std::filesystem::path(runtime) / "bus", ec);
}

bool SecretServiceKeychainKey::isAvailable() {
    std::lock_guard lock(mutex_);
    // A negative answer is kept too: a service that starts later goes unnoticed by this object.
    // The mutex is held during the connection, so other threads wait for the result instead of
    // asking again.
    if (!available_) {
        bool answer = false;
        if (hasSessionBus() && SecretLibrary::get()) {
            ErrorHolder failure;
            // Opening a session makes the service take part, so a non-null result shows that it
            // answers. Only this reference is dropped afterwards.
            SecretService* service =
                secretLibrary().serviceGet(SECRET_SERVICE_OPEN_SESSION, nullptr, &failure.error);
            answer = service != nullptr;
            if (service)
                g_object_unref(service);
        }
        available_ = answer;
    }
    return *available_;
}

KeychainKeySource::Status SecretServiceKeychainKey::load(const std::filesystem::path& directory,
                                                         KeychainKey& key) {
    if (!isAvailable())
        return Status::Unavailable;
    GHashTable* attributes = g_hash_table_new(g_str_hash, g_str_equal);
    // The table stores bare pointers and frees neither key nor value, so this string has to
    // outlive the search.
    std::string folder = directory.string();
    g_hash_table_insert(attributes, const_cast<char*>("keychain"), folder.data());
    ErrorHolder failure;
    // Unlocking may prompt the user, so this call can block for long. Secrets are loaded along
    // with the search because itemGetSecret() only returns what is already there. Without the flag
    // for all matches, at most one item comes back.
    GList* items = secretLibrary().serviceSearch(
        nullptr, schema(), attributes,
        static_cast<SecretSearchFlags>(SECRET_SEARCH_UNLOCK | SECRET_SEARCH_LOAD_SECRETS), nullptr,
        &failure.error);
    g_hash_table_unref(attributes);
    // The error is checked before the empty list: reporting Absent after a failed search would let
    // prepareKey() replace a key that still exists.
    if (failure.error)
        return Status::Unavailable;
    if (!items)
        return Status::Absent;
    // Damaged unless proven otherwise: only text that decodes to exactly 32 bytes turns it into
    // Found. With 31 bytes, `key` is left untouched.
    Status status = Status::Damaged;
    auto* item = static_cast<SecretItem*>(items->data);
    SecretValue* value =
        secretLibrary().itemGetLocked(item) ? nullptr : secretLibrary().itemGetSecret(item);
    if (!value) {
        // Still locked (the user did not unlock it): nothing is known about the key.
        status = Status::Unavailable;
    } else {
        gsize length = 0;
        // The text belongs to `value`, so it is copied before the unref below; KeyText wipes the
        // copy.
        const gchar* secret = secretLibrary().valueGet(value, &length);
        KeyText text{std::string(secret, length)};
        auto bytes = Base64::decode(text.text);
        if (bytes && bytes->size() == key.size()) {
            std::copy(bytes->begin(), bytes->end(), key.begin());
            status = Status::Found;
        }
        if (bytes)
            SecureMemory::wipe(*bytes);
        secretLibrary().valueUnref(value);
    }
    g_list_free_full(items, g_object_unref);
    return status;
}

long SecretServiceKeychainKey::save(const std::filesystem::path& directory,
                                    const KeychainKey& key) {
    if (!isAvailable())
        return errSecNotAvailable;
    KeyText text{Base64::encode(ByteView(key.data(), key.size()))};
    ErrorHolder failure;
    // Storing under the same schema and attribute replaces the earlier item, which keeps one key
    // per folder. The attribute pairs are variadic and must end with a null pointer.
    gboolean stored = secretLibrary().passwordStore(schema(), SECRET_COLLECTION_DEFAULT, kLabel,
                                                    text.text.c_str(), nullptr, &failure.error,
                                                    "keychain", directory.c_str(), nullptr);
    return stored ? errSecSuccess : errSecNotAvailable;
}

long SecretServiceKeychainKey::remove(const std::filesystem::path& directory) {
    if (!isAvailable())
        return errSecNotAvailable;
    ErrorHolder failure;
    secretLibrary().passwordClear(schema(), nullptr, &failure.error, "keychain", directory.c_str(),
                                  nullptr);
    // The call also returns false when nothing matched, so only the error tells a failure from a
    // key that was never there.
    return failure.error ? errSecNotAvailable : errSecSuccess;
}

long SecretServiceKeychainKey::setAside(const std::filesystem::path&, const std::string&) {
    return errSecSuccess;
}

std::string SecretServiceKeychainKey::description(const std::filesystem::path& directory) const {
    return std::string("the desktop's Secret Service (item \"") + kLabel + "\" of " +
           directory.string() + ")";
}

}  // namespace security

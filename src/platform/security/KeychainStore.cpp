/*
 * Keeps a folder's keychain items as one sealed file and decides where the key to it lives. load()
 * reads the file, asks the source picked by keySource() for the key, then decrypts and parses;
 * save() settles the key through prepareKey() first, then seals and writes the whole list anew.
 * The marker file alone decides which source is asked, so a move to the Secret Service counts only
 * once that file is written. Both share the caller's memo, which lets load() skip decryption.
 * Neither takes the Lock itself: a caller that reads, changes and writes back has to hold it over
 * the whole cycle.
 */
#include "platform/security/KeychainStore.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <memory>
#include <optional>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/foundation/FileManager.h"
#include "platform/foundation/Json.h"
#include "platform/security/AES256GCM.h"
#include "platform/security/Base64.h"
#include "platform/security/KeychainFiles.h"
#include "platform/security/KeychainKeyFile.h"
#include "platform/security/SecureMemory.h"
#include "platform/security/SecureRandom.h"

namespace security {

namespace {

namespace fs = std::filesystem;

constexpr char kStoreName[] = "keychain.store";
constexpr char kLockName[] = "keychain.lock";
// Only the presence of this file is tested; its text is for a person who looks into the folder.
constexpr char kSecretServiceMarkerName[] = "keychain.secret-service";
constexpr char kSecretServiceMarker[] =
    "The key of keychain.store is kept in the desktop's Secret Service.\n";

// Store file: magic, format version, nonce, sealed document, tag. The header is bound
// to the contents as associated data.
constexpr std::array<std::uint8_t, 5> kHeader = {'L', 'V', 'K', 'C', 1};
constexpr std::size_t kNonceSize = AES256GCM::kNonceSize;
constexpr std::size_t kTagSize = AES256GCM::kTagSize;
// Far beyond any real keychain; guards against reading a runaway file into memory.
constexpr std::size_t kMaxStoreSize = 16 * 1024 * 1024;

using Key = KeychainKey;

// Wipes a secret when it goes out of scope.
template <class Buffer>
struct Wiped {
    // A reference, so the guard must be declared after its buffer: destruction runs in reverse
    // order, and the wipe has to come while the buffer still exists.
    Buffer& buffer;
    ~Wiped() { SecureMemory::wipe(buffer); }
};

std::optional<Bytes> seal(const Key& key, ByteView plain) {
    // A store longer than load() reads would be set aside as damaged, every item with it.
    if (plain.size() > kMaxStoreSize - kHeader.size() - kNonceSize - kTagSize)
        return std::nullopt;
    // AES-GCM loses its protection when a nonce repeats under one key, so each sealing draws a
    // fresh one and gives up if the random source fails.
    std::array<std::uint8_t, kNonceSize> nonce{};
    if (!SecureRandom::fill(nonce))
        return std::nullopt;
    Bytes out(kHeader.begin(), kHeader.end());
    out.insert(out.end(), nonce.begin(), nonce.end());
    Bytes body = AES256GCM::seal(key, nonce, kHeader, plain);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

std::optional<Bytes> unseal(const Key& key, const Bytes& sealed) {
    // The least a store can hold: 5 header bytes, the nonce and the tag, around an empty document.
    // Anything shorter would put the subspans below out of range.
    const std::size_t overhead = kHeader.size() + kNonceSize + kTagSize;
    if (sealed.size() < overhead)
        return std::nullopt;
    if (!std::equal(kHeader.begin(), kHeader.end(), sealed.begin()))
        return std::nullopt;
    const ByteView all(sealed);
    // The tag check happens here: altered contents never come back as items.
    return AES256GCM::open(key, all.subspan<kHeader.size(), kNonceSize>(), kHeader,
                           all.subspan(kHeader.size() + kNonceSize));
}

// The data may be arbitrary bytes, which JSON text cannot carry, hence Base64; the other strings
// must already be UTF-8, or compact() in save() throws.
Json itemToJson(const KeychainItem& item) {
    return Json{{"class", item.itemClass},           {"accessGroup", item.accessGroup},
                {"service", item.service},           {"account", item.account},
                {"accessible", item.accessible},     {"created", item.creationDate},
                {"modified", item.modificationDate}, {"data", Base64::encode(item.data)}};
}

// Strict on purpose of load(): each of the eight members must be there with the right type, or the
// item is refused. Members it does not know are ignored.
std::optional<KeychainItem> itemFromJson(const Json& value) {
    namespace json = foundation::json;
    if (!value.is_object())
        return std::nullopt;
    KeychainItem item;
    for (auto [key, field] :
         {std::pair{"class", &item.itemClass}, std::pair{"accessGroup", &item.accessGroup},
          std::pair{"service", &item.service}, std::pair{"account", &item.account},
          std::pair{"accessible", &item.accessible}}) {
        const Json* text = json::get(value, key);
        if (!text || !text->is_string())
            return std::nullopt;
        *field = text->get<std::string>();
    }
    for (auto [key, field] : {std::pair{"created", &item.creationDate},
                              std::pair{"modified", &item.modificationDate}}) {
        const Json* number = json::get(value, key);
        if (!number || !number->is_number())
            return std::nullopt;
        *field = number->get<double>();
    }
    const Json* data = json::get(value, "data");
    if (!data || !data->is_string())
        return std::nullopt;
    auto bytes = Base64::decode(data->get_ref<const std::string&>());
    if (!bytes)
        return std::nullopt;
    item.data = std::move(*bytes);
    return item;
}

}  // namespace

KeychainStore::KeychainStore(std::filesystem::path directory,
                             std::shared_ptr<KeychainKeySource> secretService)
    : directory_(std::move(directory)),
      keyFile_(std::make_shared<KeychainKeyFile>()),
      secretService_(std::move(secretService)) {}

fs::path KeychainStore::storePath() const {
    return directory_ / kStoreName;
}
fs::path KeychainStore::keyPath() const {
    return KeychainKeyFile::path(directory_);
}
fs::path KeychainStore::secretServiceMarkerPath() const {
    return directory_ / kSecretServiceMarkerName;
}

KeychainStore::Lock::Lock(const KeychainStore& store, bool exclusive) {
    // The lock file lives in the folder, so a writer has to create the folder first. A reader
    // creates neither, and goes on without a lock when the file is not there.
    if (exclusive && !KeychainFiles::preparePrivateFolder(store.directory_))
        return;
    // A reader of a folder that does not exist has nothing to wait for.
    fd_ = ::open((store.directory_ / kLockName).c_str(),
                 (exclusive ? O_RDWR | O_CREAT : O_RDONLY) | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ < 0)
        return;
    // Blocks until the lock is granted; a signal only restarts the wait. The lock belongs to this
    // open descriptor, not to the process, so two Lock objects in one process exclude each other
    // too. Taking an exclusive one while the same thread holds another on the folder would wait
    // forever.
    while (::flock(fd_, exclusive ? LOCK_EX : LOCK_SH) != 0 && errno == EINTR) {
    }
}

KeychainStore::Lock::~Lock() {
    if (fd_ >= 0)
        ::close(fd_);  // closing releases the lock
}

bool KeychainStore::keyIsInSecretService() const {
    // lstat does not follow links, so even a dangling link under this name counts as the marker.
    struct stat info {};
    return ::lstat(secretServiceMarkerPath().c_str(), &info) == 0;
}

// Null means that the marker is there but this run was given no Secret Service; callers must check
// for it rather than fall back to the key file.
KeychainKeySource* KeychainStore::keySource() const {
    if (keyIsInSecretService())
        return secretService_.get();
    return keyFile_.get();
}

std::string KeychainStore::keyProtection() const {
    if (keyIsInSecretService())
        return secretService_ ? secretService_->description(directory_)
                              : "the desktop's Secret Service (not used by this run)";
    // Without the marker, a key file names the protection in force now. With neither, the answer
    // foretells the choice prepareKey() will make: the service if it is available, else the file.
    struct stat info {};
    if (::lstat(keyPath().c_str(), &info) == 0)
        return keyFile_->description(directory_);
    if (secretService_ && secretService_->isAvailable())
        return secretService_->description(directory_) + ", once the first item is kept";
    return keyFile_->description(directory_) + ", once the first item is kept";
}

KeychainStore::Memo::~Memo() {
    SecureMemory::wipe(key);
    SecureMemory::wipe(sealed);
    for (auto& item : items)
        SecureMemory::wipe(item.data);
}

void KeychainStore::remember(Bytes sealed, const KeychainKey& key,
                             const std::vector<KeychainItem>& items) const {
    if (!memo_)
        return;
    // The new memo is complete before it takes the slot; the assignment then destroys the earlier
    // one, whose destructor wipes it.
    auto memo = std::make_unique<Memo>();
    memo->store = storePath();
    memo->sealed = std::move(sealed);
    memo->key = key;
    memo->items = items;
    *memo_ = std::move(memo);
}

void KeychainStore::forget() const {
    if (memo_)
        memo_->reset();
}

KeychainStore::Contents KeychainStore::load() const {
    Contents contents;
    Bytes sealed;
    switch (KeychainFiles::read(storePath(), kMaxStoreSize, sealed)) {
        // No store yet is the normal first use: no items, and the status stays errSecSuccess.
        case KeychainFiles::ReadResult::Absent:
            forget();
            return contents;
        case KeychainFiles::ReadResult::Failed:
            forget();
            contents.status = errSecIO;
            return contents;
        // seal() refuses to make a store over the limit, so a longer file counts as damaged, not
        // as unreadable for now.
        case KeychainFiles::ReadResult::TooLarge:
            forget();
            contents.status = errSecDecode;
            return contents;
        case KeychainFiles::ReadResult::Ok:
            break;
    }
    // The key is fetched even when the memo could serve, because the memo is valid only while the
    // source still gives the same key.
    Key key{};
    Wiped<Key> wipeKey{key};
    KeychainKeySource* source = keySource();
    if (!source) {
        // The key is in the Secret Service, which this run does not use.
        forget();
        contents.status = errSecNotAvailable;
        return contents;
    }
    switch (source->load(directory_, key)) {
        case KeychainKeySource::Status::Found:
            break;
        case KeychainKeySource::Status::Unavailable:
            forget();
            // The same Unavailable means a failed read for the key file, but a silent or locked
            // service otherwise.
            contents.status = source == keyFile_.get() ? errSecIO : errSecNotAvailable;
            return contents;
        case KeychainKeySource::Status::Absent:
        case KeychainKeySource::Status::Damaged:
            // Nothing can ever open this store again.
            forget();
            contents.status = errSecDecode;
            return contents;
    }
    // The same sealed bytes under the same key hold the same items (every sealing draws a
    // new nonce, so a changed store never repeats them).
    if (memo_ && *memo_ && (*memo_)->store == storePath() && (*memo_)->sealed == sealed &&
        SecureMemory::equal((*memo_)->key.data(), key.data(), key.size())) {
        contents.items = (*memo_)->items;
        return contents;
    }
    // The memo no longer matches. Dropping it here means that no failure below leaves an outdated
    // one behind.
    forget();
    auto plain = unseal(key, sealed);
    if (!plain) {
        contents.status = errSecDecode;
        return contents;
    }
    Wiped<Bytes> wipePlain{*plain};
    auto document = foundation::json::parse(textOf(*plain));
    const Json* items = document ? foundation::json::get(*document, "items") : nullptr;
    if (!items || !items->is_array()) {
        contents.status = errSecDecode;
        return contents;
    }
    for (const auto& value : *items) {
        auto item = itemFromJson(value);
        if (!item) {
            // All or nothing: if two of three items were returned, the caller's next save() would
            // write just those two and lose the third for good.
            contents.items.clear();
            contents.status = errSecDecode;
            return contents;
        }
        contents.items.push_back(std::move(*item));
    }
    remember(std::move(sealed), key, contents.items);
    return contents;
}

// Gives the key to seal with and makes sure it is kept before save() uses it. An absent or damaged
// key is replaced by a new one, while an unavailable one is an error: it may still be good, and
// overwriting it would make the existing store unreadable.
long KeychainStore::prepareKey(KeychainKey& key) const {
    if (keyIsInSecretService()) {
        if (!secretService_)
            return errSecNotAvailable;
        switch (secretService_->load(directory_, key)) {
            case KeychainKeySource::Status::Found:
                break;
            case KeychainKeySource::Status::Unavailable:
                return errSecNotAvailable;
            case KeychainKeySource::Status::Absent:
            case KeychainKeySource::Status::Damaged:
                if (!SecureRandom::fill(key))
                    return errSecAllocate;
                if (long status = secretService_->save(directory_, key); status != errSecSuccess)
                    return status;
                break;
        }
        // A key file left by an interrupted move to the service opens nothing.
        keyFile_->remove(directory_);
        return errSecSuccess;
    }

    switch (keyFile_->load(directory_, key)) {
        case KeychainKeySource::Status::Found:
            // The outcome of the move does not matter here: `key` is valid whether it ends up in
            // the service or stays in the file.
            moveKeyToSecretService(key);
            return errSecSuccess;
        case KeychainKeySource::Status::Unavailable:
            return errSecIO;
        case KeychainKeySource::Status::Damaged:
            // An unusable key opens nothing: keep it aside with the store it sealed.
            if (KeychainFiles::setAside(keyPath(), damagedSuffix_).empty() &&
                KeychainFiles::setAside(keyPath()).empty()) {
                return errSecIO;
            }
            [[fallthrough]];
        case KeychainKeySource::Status::Absent:
            break;
    }
    if (!SecureRandom::fill(key))
        return errSecAllocate;
    // The marker comes last. If saving or marking fails, no marker points to the service, so the
    // same key goes into the file, where keySource() will look.
    if (secretService_ && secretService_->isAvailable() &&
        secretService_->save(directory_, key) == errSecSuccess && writeSecretServiceMarker()) {
        return errSecSuccess;
    }
    return keyFile_->save(directory_, key);
}

bool KeychainStore::writeSecretServiceMarker() const {
    return foundation::FileManager::writePrivateFile(std::string_view(kSecretServiceMarker),
                                                     secretServiceMarkerPath(), true);
}

void KeychainStore::moveKeyToSecretService(const KeychainKey& key) const {
    if (!secretService_ || !secretService_->isAvailable())
        return;
    // The order keeps a usable key at each point of interruption: until the marker is written the
    // file is still the one consulted, and after it the service already holds a verified copy. A
    // file left over then is removed by the next prepareKey().
    if (secretService_->save(directory_, key) != errSecSuccess)
        return;
    // Only a key read back unchanged replaces the file.
    Key check{};
    Wiped<Key> wipeCheck{check};
    if (secretService_->load(directory_, check) != KeychainKeySource::Status::Found ||
        check != key || !writeSecretServiceMarker()) {
        return;
    }
    keyFile_->remove(directory_);
}

long KeychainStore::save(const std::vector<KeychainItem>& items) const {
    if (!KeychainFiles::preparePrivateFolder(directory_))
        return errSecIO;

    Key key{};
    Wiped<Key> wipeKey{key};
    // The key is kept before anything is sealed with it; the other way round, a crash in between
    // could leave a store that no kept key opens.
    if (long status = prepareKey(key); status != errSecSuccess)
        return status;

    std::string plain;
    Wiped<std::string> wipePlain{plain};
    try {
        Json list = Json::array();
        for (const auto& item : items)
            list.push_back(itemToJson(item));
        plain = foundation::json::compact(Json{{"version", 1}, {"items", std::move(list)}});
    } catch (const Json::exception&) {
        // Attribute text that is not UTF-8; the keychain checks it before it gets here.
        return errSecParam;
    }
    auto sealed = seal(key, bytesOf(plain));
    if (!sealed)
        return errSecAllocate;
    // Dropped before the write, so a failed write leaves no memo and the next load() reads the
    // file afresh.
    forget();
    if (!foundation::FileManager::writePrivateFile(std::span(sealed->data(), sealed->size()),
                                                   storePath(), true))
        return errSecIO;
    // These are the bytes just written, so a load() that finds them unchanged under the same key
    // returns the items without decrypting.
    remember(std::move(*sealed), key, items);
    return errSecSuccess;
}

long KeychainStore::setAsideDamaged() const {
    forget();
    struct stat info {};
    // With no store there is nothing to move, which counts as success; lstat also sees a link
    // whose target is gone.
    if (::lstat(storePath().c_str(), &info) != 0)
        return errSecSuccess;
    // Remembered in this object only, so prepareKey() can pair a damaged key with this store when
    // the same object saves next.
    damagedSuffix_ = KeychainFiles::setAside(storePath());
    return damagedSuffix_.empty() ? errSecIO : errSecSuccess;
}

}  // namespace security

#include "platform/security/KeychainStore.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <memory>
#include <optional>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include "platform/foundation/Json.h"
#include "platform/security/Base64.h"

namespace security {

namespace {

namespace fs = std::filesystem;

constexpr char kStoreName[] = "keychain.store";
constexpr char kKeyName[] = "keychain.key";
constexpr char kLockName[] = "keychain.lock";
constexpr char kDamagedSuffix[] = ".damaged";

// Store file: magic, format version, nonce, sealed document, tag. The header is bound
// to the contents as associated data.
constexpr std::array<std::uint8_t, 5> kHeader = {'L', 'V', 'K', 'C', 1};
constexpr std::size_t kNonceSize = 12;
constexpr std::size_t kTagSize = 16;
constexpr std::size_t kKeySize = 32;
// Far beyond any real keychain; guards against reading a runaway file into memory.
constexpr std::size_t kMaxStoreSize = 16 * 1024 * 1024;

using Key = std::array<std::uint8_t, kKeySize>;

// Wipes a secret when it goes out of scope.
template <class Buffer>
struct Wiped {
    Buffer& buffer;
    ~Wiped() {
        if (!buffer.empty())
            OPENSSL_cleanse(buffer.data(), buffer.size());
    }
};

struct ContextFree {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};

struct FileDescriptor {
    int fd = -1;
    explicit FileDescriptor(int value) : fd(value) {}
    ~FileDescriptor() {
        if (fd >= 0)
            ::close(fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
};

enum class ReadResult { ok, absent, failed };

// Reads a regular file (never through a symbolic link) of at most `limit` bytes.
ReadResult readFile(const fs::path& path, std::size_t limit, Bytes& out) {
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (file.fd < 0)
        return errno == ENOENT ? ReadResult::absent : ReadResult::failed;
    struct stat info {};
    if (::fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode))
        return ReadResult::failed;
    if (info.st_size < 0 || std::size_t(info.st_size) > limit)
        return ReadResult::failed;
    out.assign(std::size_t(info.st_size), 0);
    std::size_t done = 0;
    while (done < out.size()) {
        ssize_t n = ::read(file.fd, out.data() + done, out.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return ReadResult::failed;
        done += std::size_t(n);
    }
    return ReadResult::ok;
}

bool syncDirectory(const fs::path& directory) {
    FileDescriptor dir(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return dir.fd >= 0 && ::fsync(dir.fd) == 0;
}

// Writes a 0600 file next to `path` and renames it over `path`.
bool writeFileAtomically(const fs::path& path, ByteView bytes) {
    std::string pattern = path.string() + ".XXXXXX";
    int fd = ::mkstemp(pattern.data());
    if (fd < 0)
        return false;
    FileDescriptor file(fd);
    bool ok = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0;
    std::size_t done = 0;
    while (ok && done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            ok = false;
        else
            done += std::size_t(n);
    }
    ok = ok && ::fsync(fd) == 0;
    ok = ok && ::rename(pattern.c_str(), path.c_str()) == 0;
    if (!ok) {
        ::unlink(pattern.c_str());
        return false;
    }
    syncDirectory(path.parent_path());
    return true;
}

// Creates the folder when missing and keeps it private to the user.
bool prepareDirectory(const fs::path& directory) {
    std::error_code ec;
    fs::create_directories(directory, ec);
    struct stat info {};
    if (::lstat(directory.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return false;
    if ((info.st_mode & 0777) != 0700 && ::chmod(directory.c_str(), 0700) != 0)
        return false;
    return true;
}

enum class KeyState { ok, absent, damaged };

KeyState readKey(const fs::path& path, Key& key) {
    Bytes bytes;
    Wiped<Bytes> wipe{bytes};
    switch (readFile(path, kKeySize, bytes)) {
        case ReadResult::absent:
            return KeyState::absent;
        case ReadResult::failed:
            return KeyState::damaged;
        case ReadResult::ok:
            break;
    }
    if (bytes.size() != kKeySize)
        return KeyState::damaged;
    std::copy(bytes.begin(), bytes.end(), key.begin());
    return KeyState::ok;
}

std::optional<Bytes> seal(const Key& key, ByteView plain) {
    if (plain.size() > std::size_t(INT_MAX))
        return std::nullopt;
    std::array<std::uint8_t, kNonceSize> nonce{};
    if (RAND_bytes(nonce.data(), int(nonce.size())) != 1)
        return std::nullopt;
    std::unique_ptr<EVP_CIPHER_CTX, ContextFree> context(EVP_CIPHER_CTX_new());
    if (!context)
        return std::nullopt;

    Bytes out(kHeader.begin(), kHeader.end());
    out.insert(out.end(), nonce.begin(), nonce.end());
    std::size_t bodyOffset = out.size();
    out.resize(bodyOffset + plain.size() + kTagSize);

    int length = 0;
    int last = 0;
    bool ok =
        EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, int(kNonceSize), nullptr) == 1 &&
        EVP_EncryptInit_ex(context.get(), nullptr, nullptr, key.data(), nonce.data()) == 1 &&
        EVP_EncryptUpdate(context.get(), nullptr, &length, kHeader.data(), int(kHeader.size())) ==
            1;
    if (ok && !plain.empty()) {
        ok = EVP_EncryptUpdate(context.get(), out.data() + bodyOffset, &length, plain.data(),
                               int(plain.size())) == 1;
    } else {
        length = 0;
    }
    ok = ok && EVP_EncryptFinal_ex(context.get(), out.data() + bodyOffset + length, &last) == 1;
    ok = ok && std::size_t(length + last) == plain.size();
    ok = ok && EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, int(kTagSize),
                                   out.data() + bodyOffset + plain.size()) == 1;
    if (!ok)
        return std::nullopt;
    return out;
}

std::optional<Bytes> unseal(const Key& key, const Bytes& sealed) {
    const std::size_t overhead = kHeader.size() + kNonceSize + kTagSize;
    if (sealed.size() < overhead)
        return std::nullopt;
    if (!std::equal(kHeader.begin(), kHeader.end(), sealed.begin()))
        return std::nullopt;
    const std::uint8_t* nonce = sealed.data() + kHeader.size();
    const std::uint8_t* body = nonce + kNonceSize;
    const std::size_t bodySize = sealed.size() - overhead;
    std::array<std::uint8_t, kTagSize> tag{};
    std::copy_n(body + bodySize, kTagSize, tag.begin());

    std::unique_ptr<EVP_CIPHER_CTX, ContextFree> context(EVP_CIPHER_CTX_new());
    if (!context)
        return std::nullopt;
    Bytes plain(bodySize);
    int length = 0;
    int last = 0;
    bool ok =
        EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, int(kNonceSize), nullptr) == 1 &&
        EVP_DecryptInit_ex(context.get(), nullptr, nullptr, key.data(), nonce) == 1 &&
        EVP_DecryptUpdate(context.get(), nullptr, &length, kHeader.data(), int(kHeader.size())) ==
            1;
    if (ok && bodySize > 0) {
        ok = EVP_DecryptUpdate(context.get(), plain.data(), &length, body, int(bodySize)) == 1;
    } else {
        length = 0;
    }
    ok = ok &&
         EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, int(kTagSize), tag.data()) == 1;
    // The tag check happens here: altered contents never come back as items.
    ok = ok && EVP_DecryptFinal_ex(context.get(), plain.data() + length, &last) == 1;
    if (!ok) {
        OPENSSL_cleanse(plain.data(), plain.size());
        return std::nullopt;
    }
    return plain;
}

Json itemToJson(const KeychainItem& item) {
    return Json{{"class", item.itemClass},           {"accessGroup", item.accessGroup},
                {"service", item.service},           {"account", item.account},
                {"accessible", item.accessible},     {"created", item.creationDate},
                {"modified", item.modificationDate}, {"data", Base64::encode(item.data)}};
}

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

KeychainStore::KeychainStore(std::filesystem::path directory) : directory_(std::move(directory)) {}

fs::path KeychainStore::storePath() const {
    return directory_ / kStoreName;
}
fs::path KeychainStore::keyPath() const {
    return directory_ / kKeyName;
}

KeychainStore::Lock::Lock(const KeychainStore& store, bool exclusive) {
    if (exclusive && !prepareDirectory(store.directory_))
        return;
    // A reader of a folder that does not exist has nothing to wait for.
    fd_ = ::open((store.directory_ / kLockName).c_str(),
                 (exclusive ? O_RDWR | O_CREAT : O_RDONLY) | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ < 0)
        return;
    while (::flock(fd_, exclusive ? LOCK_EX : LOCK_SH) != 0 && errno == EINTR) {
    }
}

KeychainStore::Lock::~Lock() {
    if (fd_ >= 0)
        ::close(fd_);  // closing releases the lock
}

KeychainStore::Contents KeychainStore::load() const {
    Contents contents;
    Bytes sealed;
    switch (readFile(storePath(), kMaxStoreSize, sealed)) {
        case ReadResult::absent:
            return contents;
        case ReadResult::failed:
            contents.status = errSecIO;
            return contents;
        case ReadResult::ok:
            break;
    }
    Key key{};
    Wiped<Key> wipeKey{key};
    if (readKey(keyPath(), key) != KeyState::ok) {
        contents.status = errSecDecode;
        return contents;
    }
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
            contents.items.clear();
            contents.status = errSecDecode;
            return contents;
        }
        contents.items.push_back(std::move(*item));
    }
    return contents;
}

long KeychainStore::save(const std::vector<KeychainItem>& items) const {
    if (!prepareDirectory(directory_))
        return errSecIO;

    Key key{};
    Wiped<Key> wipeKey{key};
    switch (readKey(keyPath(), key)) {
        case KeyState::ok:
            break;
        case KeyState::damaged: {
            // An unusable key opens nothing: keep it aside with the store it sealed.
            std::error_code ec;
            fs::rename(keyPath(), keyPath().string() + kDamagedSuffix, ec);
            if (ec)
                return errSecIO;
            [[fallthrough]];
        }
        case KeyState::absent:
            if (RAND_bytes(key.data(), int(key.size())) != 1)
                return errSecAllocate;
            if (!writeFileAtomically(keyPath(), key))
                return errSecIO;
            break;
    }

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
    return writeFileAtomically(storePath(), *sealed) ? errSecSuccess : errSecIO;
}

void KeychainStore::setAsideDamaged() const {
    std::error_code ec;
    if (fs::exists(fs::symlink_status(storePath(), ec))) {
        fs::rename(storePath(), storePath().string() + kDamagedSuffix, ec);
    }
}

}  // namespace security

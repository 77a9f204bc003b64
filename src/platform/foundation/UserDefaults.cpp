#include "platform/foundation/UserDefaults.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/PropertyListTags.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/Shared.h"

namespace foundation {
namespace {

std::filesystem::path standardPath() {
    std::string name = Bundle::main().bundleIdentifier();
    if (name.empty() || name.find('/') != std::string::npos || name[0] == '.') {
        name = "preferences";
    }
    return Sandbox::preferences() / (name + ".json");
}

// The platform's reading of text as a truth value: after blanks, signs and leading
// zeros, "Y", "y", "T", "t" or a digit 1-9 means YES.
bool boolFromText(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    while (i < text.size() && text[i] == '0')
        ++i;
    if (i == text.size())
        return false;
    char c = text[i];
    return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

// A mark of the calling thread: the address of a variable each thread has its own of.
const void* thisThread() {
    static thread_local const char mark = 0;
    return &mark;
}

}  // namespace

UserDefaults& UserDefaults::standard() {
    return Shared<UserDefaults>::instance();
}

void UserDefaults::resetStandard() {
    Shared<UserDefaults>::reset();
}

UserDefaults::UserDefaults() : UserDefaults(standardPath()) {}

UserDefaults::UserDefaults(std::filesystem::path path) : path_(std::move(path)) {}

void UserDefaults::loadLocked() const {
    if (loaded_)
        return;
    loaded_ = true;
    auto bytes = FileManager::contentsAtPath(path_);
    if (!bytes)
        return;
    auto document =
        json::parse(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    // A damaged document is dropped: the store starts empty and the next write replaces it.
    if (document && document->is_object())
        values_ = json::removingNulls(*document);
}

const Json* UserDefaults::lookupLocked(const std::string& key) const {
    loadLocked();
    if (const Json* value = json::get(values_, key))
        return value;
    return json::get(registered_, key);
}

void UserDefaults::registerDefaults(const Json& defaults) {
    if (!defaults.is_object())
        return;
    std::lock_guard lock(mutex_);
    for (auto it = defaults.begin(); it != defaults.end(); ++it) {
        if (it->is_null()) {
            registered_.erase(it.key());
        } else {
            registered_[it.key()] = json::removingNulls(*it);
        }
    }
}

std::optional<Json> UserDefaults::objectForKey(const std::string& key) const {
    std::lock_guard lock(mutex_);
    if (const Json* value = lookupLocked(key))
        return *value;
    return std::nullopt;
}

bool UserDefaults::boolForKey(const std::string& key) const {
    std::lock_guard lock(mutex_);
    const Json* value = lookupLocked(key);
    if (!value)
        return false;
    if (value->is_boolean())
        return value->get<bool>();
    if (value->is_number())
        return value->get<double>() != 0;
    if (value->is_string())
        return boolFromText(value->get_ref<const std::string&>());
    return false;
}

std::int64_t UserDefaults::integerForKey(const std::string& key) const {
    std::lock_guard lock(mutex_);
    const Json* value = lookupLocked(key);
    if (!value || !(value->is_number() || value->is_boolean() || value->is_string()))
        return 0;
    return json::integerFromValue(value);
}

double UserDefaults::doubleForKey(const std::string& key) const {
    std::lock_guard lock(mutex_);
    const Json* value = lookupLocked(key);
    if (!value || !(value->is_number() || value->is_boolean() || value->is_string()))
        return 0;
    return json::numberFromValue(value).value_or(0);
}

float UserDefaults::floatForKey(const std::string& key) const {
    return static_cast<float>(doubleForKey(key));
}

std::optional<std::string> UserDefaults::stringForKey(const std::string& key) const {
    std::lock_guard lock(mutex_);
    return json::stringFromValue(lookupLocked(key));
}

std::optional<Json> UserDefaults::arrayForKey(const std::string& key) const {
    std::lock_guard lock(mutex_);
    const Json* value = lookupLocked(key);
    if (!value || !value->is_array())
        return std::nullopt;
    return *value;
}

std::optional<Json> UserDefaults::dictionaryForKey(const std::string& key) const {
    std::lock_guard lock(mutex_);
    const Json* value = lookupLocked(key);
    if (!value || !value->is_object() || plist::isTagged(*value))
        return std::nullopt;
    return *value;
}

std::optional<std::vector<std::uint8_t>> UserDefaults::dataForKey(const std::string& key) const {
    std::lock_guard lock(mutex_);
    const Json* value = lookupLocked(key);
    return value ? plist::dataFromValue(*value) : std::nullopt;
}

std::optional<double> UserDefaults::dateForKey(const std::string& key) const {
    std::lock_guard lock(mutex_);
    const Json* value = lookupLocked(key);
    return value ? plist::dateFromValue(*value) : std::nullopt;
}

void UserDefaults::storeLocked(const std::string& key, Json value) {
    loadLocked();
    if (value.is_null()) {
        if (!values_.contains(key))
            return;
        values_.erase(key);
    } else {
        // The document holds the value one level down; one that the reader would refuse
        // would cost every other preference at the next launch.
        if (json::depth(value) >= json::kMaximumDepth) {
            std::fprintf(stderr, "defaults: \"%s\" is nested too deeply to be stored\n",
                         key.c_str());
            return;
        }
        values_[key] = json::removingNulls(value);
    }
    if (batchDepth_ > 0 && batchThread_ == thisThread()) {
        unwritten_ = true;
        return;
    }
    writeLocked(false);
}

void UserDefaults::performBatch(const std::function<void()>& changes) {
    {
        std::lock_guard lock(mutex_);
        // While another thread's batch runs, these values are written as they are set.
        if (batchDepth_ == 0 || batchThread_ == thisThread()) {
            batchThread_ = thisThread();
            ++batchDepth_;
        }
    }
    try {
        changes();
    } catch (...) {
        endBatch();
        throw;
    }
    endBatch();
}

void UserDefaults::endBatch() {
    std::lock_guard lock(mutex_);
    if (batchDepth_ == 0 || batchThread_ != thisThread())
        return;
    if (--batchDepth_ > 0)
        return;
    batchThread_ = nullptr;
    if (!unwritten_)
        return;
    unwritten_ = false;
    writeLocked(false);
}

void UserDefaults::setObject(const Json& value, const std::string& forKey) {
    std::lock_guard lock(mutex_);
    storeLocked(forKey, value);
}

void UserDefaults::setBool(bool value, const std::string& forKey) {
    setObject(Json(value), forKey);
}

void UserDefaults::setInteger(std::int64_t value, const std::string& forKey) {
    setObject(Json(value), forKey);
}

void UserDefaults::setFloat(float value, const std::string& forKey) {
    setObject(Json(static_cast<double>(value)), forKey);
}

void UserDefaults::setDouble(double value, const std::string& forKey) {
    setObject(Json(value), forKey);
}

void UserDefaults::setData(std::span<const std::uint8_t> value, const std::string& forKey) {
    setObject(plist::dataValue(value), forKey);
}

void UserDefaults::setDate(double secondsSince1970, const std::string& forKey) {
    setObject(plist::dateValue(secondsSince1970), forKey);
}

void UserDefaults::removeObjectForKey(const std::string& key) {
    setObject(Json(), key);
}

bool UserDefaults::documentIsOursLocked() const {
    struct stat info {};
    return written_ && ::lstat(path_.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           info.st_dev == written_->device && info.st_ino == written_->inode &&
           info.st_ctim.tv_sec == written_->changedSeconds &&
           info.st_ctim.tv_nsec == written_->changedNanoseconds &&
           static_cast<std::size_t>(info.st_size) == written_->text.size();
}

bool UserDefaults::flushDocumentLocked() const {
    int file = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (file < 0)
        return false;
    struct stat info {};
    bool ok = ::fstat(file, &info) == 0 && info.st_ino == written_->inode &&
              info.st_dev == written_->device && ::fsync(file) == 0;
    ::close(file);
    if (!ok)
        return false;
    // The rename that put it there reaches the device with the folder.
    return FileManager::syncFolder(path_.parent_path());
}

bool UserDefaults::writeLocked(bool durable) {
    std::string text = json::pretty(values_);
    if (written_ && written_->text == text && documentIsOursLocked()) {
        if (!durable || written_->durable)
            return true;
        if (flushDocumentLocked()) {
            written_->durable = true;
            return true;
        }
    }
    if (!FileManager::fileExistsAtPath(path_.parent_path())) {
        FileManager::createDirectoryAtPath(path_.parent_path(), true);
    }
    // Preferences are the user's own: readable by nobody else.
    if (!FileManager::writePrivateFile(text, path_, durable)) {
        written_.reset();
        return false;
    }
    struct stat info {};
    if (::lstat(path_.c_str(), &info) != 0) {
        written_.reset();
        return true;
    }
    written_ = Written{std::move(text),
                       static_cast<std::uint64_t>(info.st_dev),
                       static_cast<std::uint64_t>(info.st_ino),
                       static_cast<std::int64_t>(info.st_ctim.tv_sec),
                       static_cast<std::int64_t>(info.st_ctim.tv_nsec),
                       durable};
    return true;
}

bool UserDefaults::synchronize() {
    std::lock_guard lock(mutex_);
    loadLocked();
    unwritten_ = false;
    return writeLocked(true);
}

Json UserDefaults::persistentValues() const {
    std::lock_guard lock(mutex_);
    loadLocked();
    return values_;
}

Json UserDefaults::dataValue(std::span<const std::uint8_t> bytes) {
    return plist::dataValue(bytes);
}

Json UserDefaults::dateValue(double secondsSince1970) {
    return plist::dateValue(secondsSince1970);
}

}  // namespace foundation

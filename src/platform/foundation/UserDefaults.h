#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/foundation/Json.h"

namespace foundation {

template <class T>
class Shared;

// The application's preferences: one key → property-list value store, safe to call from
// any thread.
//
// Values are Json (see PropertyListTags.h): text, numbers, booleans, arrays and
// dictionaries as themselves; bytes as {"$data": "<base64>"} and dates as
// {"$date": <seconds since 1970>}, so both stay apart from plain text and numbers both in
// memory and in the stored document. Keyed archives are stored as data. Property lists
// hold no nulls: setting null removes the key, and nulls inside arrays and dictionaries
// are dropped.
//
// Stored values persist as one JSON document (Library/Preferences/<bundle id>.json) that
// is rewritten atomically (temporary file + rename) after every change, so a value set is
// on disk when the setter returns; synchronize() also forces it to the device. A change that
// leaves the document as this store last wrote it, still in place, writes nothing. Registered
// defaults answer for keys that hold no stored value, count as present, live in memory
// for the process only and are never written.
class UserDefaults {
  public:
    // The shared store of the sandbox in use when it is first called.
    static UserDefaults& standard();
    // Drops the shared store; the next standard() reads its sandbox's document afresh.
    static void resetStandard();

    // A store backed by the document at `path` (read lazily on first use).
    explicit UserDefaults(std::filesystem::path path);
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

    // Merges `defaults` (a dictionary) into the registration values.
    void registerDefaults(const Json& defaults);

    // The stored value, else the registered one; nullopt when there is neither.
    std::optional<Json> objectForKey(const std::string& key) const;
    // Readings of objectForKey. Numbers, booleans and text convert into each other as the
    // platform does (text "NO" is false, "12" is 12); anything else reads as NO / 0.
    bool boolForKey(const std::string& key) const;
    std::int64_t integerForKey(const std::string& key) const;
    float floatForKey(const std::string& key) const;
    double doubleForKey(const std::string& key) const;
    // Text as is, a number as its text; nullopt for other kinds.
    std::optional<std::string> stringForKey(const std::string& key) const;
    // nullopt unless the value is of that kind.
    std::optional<Json> arrayForKey(const std::string& key) const;
    std::optional<Json> dictionaryForKey(const std::string& key) const;
    std::optional<std::vector<std::uint8_t>> dataForKey(const std::string& key) const;
    std::optional<double> dateForKey(const std::string& key) const;

    // Stores `value`; null removes the key. A value nested so deeply that the document
    // could not be read back (json::kMaximumDepth) is refused and the key keeps its value.
    void setObject(const Json& value, const std::string& forKey);
    void setBool(bool value, const std::string& forKey);
    void setInteger(std::int64_t value, const std::string& forKey);
    void setFloat(float value, const std::string& forKey);
    void setDouble(double value, const std::string& forKey);
    void setData(std::span<const std::uint8_t> value, const std::string& forKey);
    void setDate(double secondsSince1970, const std::string& forKey);
    void removeObjectForKey(const std::string& key);

    // Runs `changes`, and writes the values it sets on this thread once, when it ends (or
    // throws), rather than after each: a record of many values costs one rewrite of the
    // document. Values that other threads set meanwhile are written as usual, and so is what
    // `changes` sets while another thread's batch runs. Batches may nest; the outermost writes.
    void performBatch(const std::function<void()>& changes);
    // Writes the stored values and flushes them to the device; false when that failed.
    bool synchronize();

    // The stored values (no registered ones) as a dictionary.
    Json persistentValues() const;
    const std::filesystem::path& path() const { return path_; }

    // Tagged property-list values (see above) for use inside arrays and dictionaries.
    static Json dataValue(std::span<const std::uint8_t> bytes);
    static Json dateValue(double secondsSince1970);

  private:
    friend class Shared<UserDefaults>;
    UserDefaults();

    void loadLocked() const;
    const Json* lookupLocked(const std::string& key) const;
    void storeLocked(const std::string& key, Json value);
    bool writeLocked(bool durable);
    void endBatch();
    // Whether the document at path_ is still the file this store wrote last.
    bool documentIsOursLocked() const;
    // Flushes the document this store wrote last (and its folder) to the device.
    bool flushDocumentLocked() const;

    // The document as this store wrote it last: its text, the file's identity, and whether
    // that write reached the device. A write of the same text to the same file is skipped.
    struct Written {
        std::string text;
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        std::int64_t changedSeconds = 0;
        std::int64_t changedNanoseconds = 0;
        bool durable = false;
    };

    std::filesystem::path path_;
    std::optional<Written> written_;
    mutable std::mutex mutex_;
    // The thread whose batch runs (a mark of its own, nullptr when none), how deeply, and
    // whether it set values not yet written.
    const void* batchThread_ = nullptr;
    int batchDepth_ = 0;
    bool unwritten_ = false;
    mutable bool loaded_ = false;
    mutable Json values_ = Json::object();
    Json registered_ = Json::object();
};

}  // namespace foundation

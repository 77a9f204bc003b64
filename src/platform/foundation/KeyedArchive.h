#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "platform/foundation/ArchiveValue.h"
#include "platform/foundation/Coding.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Json.h"

// Keyed archives: object graphs (ArchiveValue) written to bytes and read back.
//
// The format is this program's own: a CBOR document
//   {"$archiver": "lirvane.keyed-archive", "$version": 1,
//    "$top": {key: value, ...},
//    "$objects": [{"$class": name, "$classVersion": n, "$fields": {key: value}}, ...]}
// where text, truth values, 64-bit integers, doubles, bytes and nil are CBOR's own and
// every other kind is a CBOR array led by a kind number ([1, n] int32, [2, n] uint32,
// [3, seconds] date, [4, ...] array, [5, {...}] dictionary, [6, ...] set,
// [7, ...] ordered set, [8, index] model object). Each model object is written once and
// referred to by its index, so shared objects stay shared and cycles end.
//
// Reading never trusts the bytes: damaged, truncated, empty or foreign input, an unknown
// class or a bad reference makes the whole read fail with kCoderReadCorruptError.
namespace foundation {

inline constexpr long kCoderReadCorruptError = 4864;
inline constexpr long kCoderValueNotArchivableError = 4866;

// Writes one archive. Encode values under keys (at the top level, or inside
// encodeWithCoder for the object being written), then take encodedData().
//
// The writer refuses what the reader would refuse (values nested too deeply): the
// archive is then empty and error() says why, so that a value that could never be read
// back is not written over a good file.
class KeyedArchiver {
  public:
    using Path = std::filesystem::path;
    using Bytes = std::vector<std::uint8_t>;

    KeyedArchiver();
    ~KeyedArchiver();
    KeyedArchiver(const KeyedArchiver&) = delete;
    KeyedArchiver& operator=(const KeyedArchiver&) = delete;

    bool requiresSecureCoding() const { return requiresSecureCoding_; }
    void setRequiresSecureCoding(bool flag) { requiresSecureCoding_ = flag; }

    // A nil value writes nothing, so an optional field is present only when set.
    void encodeObject(const ArchiveValue& value, const std::string& forKey);
    void encodeBool(bool value, const std::string& forKey);
    void encodeInt32(std::int32_t value, const std::string& forKey);
    void encodeInt64(std::int64_t value, const std::string& forKey);
    void encodeInteger(std::int64_t value, const std::string& forKey);
    void encodeFloat(float value, const std::string& forKey);
    void encodeDouble(double value, const std::string& forKey);

    // The archive of everything encoded so far; empty when the writer refused it.
    Bytes encodedData() const;
    // Why the archive was refused (kCoderValueNotArchivableError); nullopt while it is
    // good.
    const std::optional<Error>& error() const { return error_; }

    // The archive of `root` under the root key; empty (and `error`) when refused.
    static Bytes archivedDataWithRootObject(const ArchiveValue& root, Error* error = nullptr);
    // Writes that archive atomically; false (and `error`) when it was refused or writing
    // failed. A refused archive leaves the file as it was.
    static bool archiveRootObject(const ArchiveValue& root, const Path& toFile,
                                  Error* error = nullptr);

  private:
    Json encodeValue(const ArchiveValue& value);
    void refuse(const std::string& reason) const;

    bool requiresSecureCoding_ = true;
    Json top_ = Json::object();
    Json objects_ = Json::array();
    Json* fields_ = &top_;
    std::unordered_map<const Coding*, std::size_t> indexes_;
    // Holds every encoded object so that no address is reused while encoding.
    std::vector<std::shared_ptr<const Coding>> encoded_;
    int depth_ = 0;
    // Also set by encodedData() when the finished document fails the reader's check.
    mutable std::optional<Error> error_;
};

// Reads one archive. Make it from bytes (nullptr and an error when they are not an
// archive), then decode values by key; inside initWithCoder the keys are those of the
// object being read. Absent keys decode as nil / false / 0. A value found damaged on the
// way decodes as nil and sets error(): whoever reads through an instance checks error()
// after the last decode (the static unarchive functions do so).
class KeyedUnarchiver {
  public:
    using Path = std::filesystem::path;
    using Bytes = std::vector<std::uint8_t>;

    static std::unique_ptr<KeyedUnarchiver> forReadingFromData(std::span<const std::uint8_t> data,
                                                               Error* error = nullptr);
    ~KeyedUnarchiver();
    KeyedUnarchiver(const KeyedUnarchiver&) = delete;
    KeyedUnarchiver& operator=(const KeyedUnarchiver&) = delete;

    // The root object of an archive made by archivedDataWithRootObject; nullopt and an
    // error when the bytes (or anything in them) cannot be read. A missing file gives
    // the file error (kFileReadNoSuchFileError).
    static std::optional<ArchiveValue> unarchiveObjectWithData(std::span<const std::uint8_t> data,
                                                               Error* error = nullptr);
    static std::optional<ArchiveValue> unarchiveObjectWithFile(const Path& path,
                                                               Error* error = nullptr);

    bool requiresSecureCoding() const { return requiresSecureCoding_; }
    void setRequiresSecureCoding(bool flag) { requiresSecureCoding_ = flag; }

    bool containsValueForKey(const std::string& key) const;
    ArchiveValue decodeObject(const std::string& key);
    template <class T>
    std::shared_ptr<T> decodeObjectOfClass(const std::string& key) {
        return decodeObject(key).objectAs<T>();
    }
    template <class T>
    std::vector<std::shared_ptr<T>> decodeArrayOfObjectsOfClass(const std::string& key) {
        return decodeObject(key).objectsAs<T>();
    }
    bool decodeBool(const std::string& key);
    std::int32_t decodeInt32(const std::string& key);
    std::int64_t decodeInt64(const std::string& key);
    std::int64_t decodeInteger(const std::string& key);
    float decodeFloat(const std::string& key);
    double decodeDouble(const std::string& key);
    // Conveniences: the value when it is of that kind, else nullopt.
    std::optional<std::string> decodeString(const std::string& key);
    std::optional<double> decodeDate(const std::string& key);
    std::optional<Bytes> decodeData(const std::string& key);

    // The version the archive records for a class; nullopt when it holds none.
    std::optional<int> versionForClassName(const std::string& name) const;

    // Marks the archive as unreadable (for initWithCoder to call on values it rejects);
    // the first error wins and makes the read as a whole fail.
    void failWithError(const Error& error);
    const std::optional<Error>& error() const { return error_; }

  private:
    KeyedUnarchiver() = default;
    ArchiveValue decodeValue(const Json& value);
    ArchiveValue decodeReference(const Json& index);
    void fail(const std::string& reason);

    bool requiresSecureCoding_ = true;
    Json document_;
    const Json* top_ = nullptr;
    const Json* objects_ = nullptr;
    const Json* fields_ = nullptr;
    int depth_ = 0;
    std::vector<std::shared_ptr<Coding>> decoded_;
    std::optional<Error> error_;
};

}  // namespace foundation

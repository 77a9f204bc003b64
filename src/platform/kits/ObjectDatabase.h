#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/foundation/JsonFwd.h"
#include "platform/kits/ObjectResults.h"
#include "platform/kits/Predicate.h"
#include "platform/kits/RecordSchema.h"

struct sqlite3;
struct sqlite3_stmt;

namespace kits {

inline constexpr const char* kObjectDatabaseErrorDomain = "LRVObjectDatabaseErrorDomain";
enum ObjectDatabaseErrorCode : long {
    kObjectDatabaseOpenFailed = 1,
    kObjectDatabaseNotADatabase = 2,
    kObjectDatabaseUnknownType = 3,
    kObjectDatabaseBadSchema = 4,
    kObjectDatabaseUnknownField = 5,
    kObjectDatabaseMissingKey = 6,
    kObjectDatabaseTransaction = 7,
    kObjectDatabaseSQL = 8,
};

// An object database on one SQLite file. Record types are declared with their schema; a
// record is a JSON object from field name to value (text, integer, real, bool, or a date
// as seconds since 1970). Every statement is prepared with bound parameters; names that
// reach SQL are checked identifiers of a declared type.
//
// Writes may be grouped in a write transaction (beginWrite … commitWrite); a write outside
// one commits by itself. Results of queries are live: they read the file again when a
// write has happened since they were last read.
class ObjectDatabase : public std::enable_shared_from_this<ObjectDatabase> {
  public:
    using Path = std::filesystem::path;

    // Opens the file, creating it when it does not exist. nullptr and `error` when it
    // cannot be opened or is not a database.
    static std::shared_ptr<ObjectDatabase> open(const Path& path,
                                                foundation::Error* error = nullptr);
    // The application's database, "default.sqlite" in Library/Application Support, opened
    // once. nullptr and `error` when it cannot be opened.
    static std::shared_ptr<ObjectDatabase> defaultDatabase(foundation::Error* error = nullptr);
    // The application's database with the record type declared (once); nullptr and
    // `error` when it cannot be opened or the type cannot be declared.
    static std::shared_ptr<ObjectDatabase> defaultDatabase(const RecordSchema& declaring,
                                                           foundation::Error* error = nullptr);
    static Path defaultPath();

    ~ObjectDatabase();
    ObjectDatabase(const ObjectDatabase&) = delete;
    ObjectDatabase& operator=(const ObjectDatabase&) = delete;

    const Path& path() const { return path_; }

    // Declares a record type: creates its table, or adds the fields an older file lacks.
    // Declaring a type again with the same schema does nothing.
    bool declare(const RecordSchema& schema, foundation::Error* error = nullptr);
    const RecordSchema* schema(const std::string& type) const;

    // A new, unsaved record of `type` holding every field's default.
    Json makeRecord(const std::string& type) const;

    // The record whose primary key is `key`, or nullopt.
    std::optional<Json> get(const std::string& type, const Json& key,
                            foundation::Error* error = nullptr) const;
    // Adds the record, or updates the stored one with the same key. Fields the record does
    // not name keep their stored value (or take their default in a new record); a null
    // field takes its default.
    bool addOrUpdate(const std::string& type, const Json& record,
                     foundation::Error* error = nullptr);
    // Deletes the record with this key; deleting a missing record succeeds.
    bool deleteRecord(const std::string& type, const Json& key, foundation::Error* error = nullptr);

    bool beginWrite(foundation::Error* error = nullptr);
    bool commitWrite(foundation::Error* error = nullptr);
    void cancelWrite();
    bool isInWriteTransaction() const;
    // beginWrite, `body`, commitWrite; cancels when `body` answers false.
    bool transaction(const std::function<bool()>& body, foundation::Error* error = nullptr);

    // The records of `type` matching `predicate`, in insertion order until sorted.
    ObjectResults objects(const std::string& type, Predicate predicate = {});

    // Runs the query now. Used by ObjectResults.
    std::vector<Json> fetch(const std::string& type, const Predicate& predicate,
                            const std::string& sortField, bool ascending,
                            foundation::Error* error) const;
    // Changes on every write through this database.
    std::uint64_t generation() const;

  private:
    explicit ObjectDatabase(Path path);
    sqlite3_stmt* prepare(const std::string& sql, foundation::Error* error) const;
    bool exec(const std::string& sql, foundation::Error* error) const;
    bool run(sqlite3_stmt* stmt, foundation::Error* error) const;
    foundation::Error sqlError(const std::string& what) const;
    Json readRow(const RecordSchema& schema, sqlite3_stmt* stmt) const;

    Path path_;
    sqlite3* db_ = nullptr;
    mutable std::recursive_mutex mutex_;
    std::map<std::string, RecordSchema> schemas_;
    mutable std::map<std::string, sqlite3_stmt*> statements_;
    bool inTransaction_ = false;
    std::uint64_t generation_ = 0;
};

}  // namespace kits

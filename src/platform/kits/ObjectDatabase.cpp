/*
 * Stores JSON records in a SQLite file, one table for each declared record type. A type must be
 * declared before the reads and writes will accept it; they look up its schema, build SQL from the
 * checked names, and bind the values to statements cached by prepare. mutex_ guards the schemas,
 * the statement cache, the transaction flag and the generation counter, and it has to be recursive
 * because transaction and commitWrite call other locking methods while they hold it. The
 * generation moves with record writes and with the end of a transaction, so a changed number tells
 * a reader that its rows may be stale.
 */
#include "platform/kits/ObjectDatabase.h"

#include <unicode/unistr.h>

#include <cctype>
#include <set>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/Shared.h"
#include "platform/kits/SqliteLibrary.h"

namespace kits {
namespace {

using foundation::Error;

// SQLite once a database has opened: every call below is on an open database or one of its
// statements, so the library was loaded by then (open() stops when it cannot be).
const SqliteLibrary& sqlite() {
    return *SqliteLibrary::get();
}

Error databaseError(long code, const std::string& message) {
    return Error(kObjectDatabaseErrorDomain, code,
                 {{foundation::kLocalizedDescriptionKey, message}});
}

// Callers that don't want the details pass null, so each failure path can report without checking
// first.
void setError(Error* out, const Error& error) {
    if (out) {
        *out = error;
    }
}

// Names can't be bound as parameters and go straight into the SQL text, so this check is what
// keeps quotes and spaces out: "user_id" passes, while "2x", "a b" and the empty name fail. The
// casts matter because std::isalpha is undefined for negative char values.
bool isIdentifier(const std::string& name) {
    if (name.empty() || !(std::isalpha(static_cast<unsigned char>(name[0])) || name[0] == '_')) {
        return false;
    }
    for (char c : name) {
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) {
            return false;
        }
    }
    return true;
}

// Identifiers are checked before they get here; quoting keeps keywords usable as names.
std::string quoted(const std::string& identifier) {
    return "\"" + identifier + "\"";
}

// These types are written into the file when a column is created. Changing a mapping does not
// convert the columns of existing files.
std::string columnType(FieldType type) {
    switch (type) {
        case FieldType::Text:
            return "TEXT";
        case FieldType::Integer:
        case FieldType::Bool:
            return "INTEGER";
        case FieldType::Real:
        case FieldType::Date:
            return "REAL";
    }
    return "TEXT";
}

// Full Unicode case folding, so that "Ä" and "ä", "Σ" and "σ", "ß" and "SS" compare alike.
std::string foldCase(const std::string& text) {
    std::string out;
    icu::UnicodeString::fromUTF8(text).foldCase().toUTF8String(out);
    return out;
}

void sqlFold(sqlite3_context* context, int argc, sqlite3_value** argv) {
    // NULL stays NULL, so a comparison built on the folded column does not match such a row.
    if (argc != 1 || sqlite().value_type(argv[0]) == SQLITE_NULL) {
        sqlite().result_null(context);
        return;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite().value_text(argv[0]));
    // The size is asked after value_text, which may convert the value to UTF-8 and so change its
    // length.
    const int size = sqlite().value_bytes(argv[0]);
    const auto folded = foldCase(std::string(text ? text : "", static_cast<std::size_t>(size)));
    sqlite().result_text(context, folded.data(), static_cast<int>(folded.size()), SQLITE_TRANSIENT);
}

// The first that applies wins: the current time, the declared default, then the empty value of the
// type. The time is read at each call, so two records made in turn can differ.
Json defaultFor(const FieldSchema& field) {
    if (field.defaultIsNow) {
        return foundation::Clock::current().now();
    }
    if (!field.defaultValue.is_null()) {
        return field.defaultValue;
    }
    switch (field.type) {
        case FieldType::Text:
            return "";
        case FieldType::Integer:
            return 0;
        case FieldType::Real:
        case FieldType::Date:
            return 0.0;
        case FieldType::Bool:
            return false;
    }
    return nullptr;
}

// The value as the field stores it; null takes the default.
Json normalised(const FieldSchema& field, const Json& value) {
    if (value.is_null()) {
        return defaultFor(field);
    }
    // Only null takes the declared default. Text or a number that can't be converted becomes "" or
    // 0.0, whatever default the field declares.
    switch (field.type) {
        case FieldType::Text:
            return foundation::json::stringFromValue(value).value_or("");
        case FieldType::Integer:
            return foundation::json::integerFromValue(&value);
        case FieldType::Real:
        case FieldType::Date:
            return foundation::json::numberFromValue(value).value_or(0.0);
        case FieldType::Bool:
            return foundation::json::boolFromValue(&value);
    }
    return nullptr;
}

int bindValue(sqlite3_stmt* stmt, int index, const Json& value) {
    // SQLITE_TRANSIENT makes SQLite copy the text, so callers may pass temporaries such as the
    // result of normalised().
    if (value.is_string()) {
        const auto& s = value.get_ref<const std::string&>();
        return sqlite().bind_text(stmt, index, s.data(), static_cast<int>(s.size()),
                                  SQLITE_TRANSIENT);
    }
    if (value.is_boolean()) {
        return sqlite().bind_int(stmt, index, value.get<bool>() ? 1 : 0);
    }
    // This test must precede is_number(), which is true for integers as well and would send large
    // ones through a double, losing digits.
    if (value.is_number_integer()) {
        return sqlite().bind_int64(stmt, index, value.get<std::int64_t>());
    }
    if (value.is_number()) {
        return sqlite().bind_double(stmt, index, value.get<double>());
    }
    // Null, arrays and objects all end up as SQL NULL.
    return sqlite().bind_null(stmt, index);
}

// Gives the default database a type of its own to be held under in foundation::Shared. The pointer
// is null until an open succeeds.
struct DefaultDatabase {
    std::shared_ptr<ObjectDatabase> database;
};

// A WHERE expression and the values for its "?" marks, in the same order.
struct Compiled {
    std::string sql;
    std::vector<Json> parameters;
};

// Appends the SQL for a predicate, calling itself for the operands of And and Or. Text and values
// grow together from left to right, so the n-th "?" belongs to the n-th parameter. For a = 1
// combined by And with b in [2, 3] the text is (("a" = ?) AND ("b" IN (?, ?))) with the parameters
// 1, 2, 3. After a failure `out` holds a fragment and must be dropped.
bool compile(const RecordSchema& schema, const Predicate& p, Compiled& out, Error* error) {
    using Kind = Predicate::Kind;
    if (p.kind() == Kind::All) {
        out.sql += "1";
        return true;
    }
    if (p.kind() == Kind::And || p.kind() == Kind::Or) {
        out.sql += "(";
        bool first = true;
        for (const auto& operand : p.operands()) {
            if (!first) {
                out.sql += p.kind() == Kind::And ? " AND " : " OR ";
            }
            first = false;
            if (!compile(schema, operand, out, error)) {
                return false;
            }
        }
        out.sql += ")";
        return true;
    }
    // The column name comes from the schema found here, so only declared names reach the SQL.
    const FieldSchema* field = schema.field(p.field());
    if (!field) {
        setError(error, databaseError(kObjectDatabaseUnknownField,
                                      "no field \"" + p.field() + "\" in " + schema.name));
        return false;
    }
    const std::string column = quoted(field->name);
    switch (p.kind()) {
        case Kind::BeginsWith:
        case Kind::Contains: {
            // instr() compares characters literally, so "%", "_" and quotes in the text are
            // ordinary characters; no LIKE pattern is ever built.
            const bool fold = p.caseMode() == Predicate::Case::Insensitive;
            std::string text = foundation::json::stringFromValue(p.values().front()).value_or("");
            // The column goes through the same foldCase by way of lrv_fold; folding one side alone
            // would miss matches.
            if (fold) {
                text = foldCase(text);
            }
            // instr() counts from 1 and gives 0 when the text is absent. In "photo", "ph" is at 1
            // and satisfies both kinds, while "ot" is at 3 and satisfies Contains alone.
            out.sql += "(instr(" + (fold ? "lrv_fold(" + column + ")" : column) + ", ?) " +
                       (p.kind() == Kind::BeginsWith ? "= 1" : "> 0") + ")";
            out.parameters.push_back(text);
            return true;
        }
        case Kind::In: {
            // An empty list matches no row, and the constant 0 says so without any parameter.
            if (p.values().empty()) {
                out.sql += "0";
                return true;
            }
            out.sql += "(" + column + " IN (";
            for (std::size_t i = 0; i < p.values().size(); ++i) {
                out.sql += i ? ", ?" : "?";
                // Values are converted as they are for storing, so they compare with what the
                // column holds. A null in the list stands for the field's default, not for SQL
                // NULL.
                out.parameters.push_back(normalised(*field, p.values()[i]));
            }
            out.sql += "))";
            return true;
        }
        case Kind::Greater:
        case Kind::Less:
        case Kind::Equal: {
            const char* op = p.kind() == Kind::Greater ? " > ?"
                             : p.kind() == Kind::Less  ? " < ?"
                                                       : " = ?";
            out.sql += "(" + column + op + ")";
            out.parameters.push_back(normalised(*field, p.values().front()));
            return true;
        }
        default:
            break;
    }
    // A kind without a case above matches nothing and reports no error.
    out.sql += "0";
    return true;
}

}  // namespace

ObjectDatabase::ObjectDatabase(Path path) : path_(std::move(path)) {}

// Statements are finalised first because they belong to the connection. A transaction still open
// is rolled back, so writes without a commitWrite are lost. When the library could not be loaded
// there are no statements and db_ must be null, which keeps this from calling into it.
ObjectDatabase::~ObjectDatabase() {
    for (auto& [sql, stmt] : statements_) {
        sqlite().finalize(stmt);
    }
    if (db_) {
        if (inTransaction_) {
            sqlite().exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        }
        sqlite().close_v2(db_);
    }
}

std::shared_ptr<ObjectDatabase> ObjectDatabase::open(const Path& path, Error* error) {
    // The object exists before the connection does, so each early return below lets the destructor
    // close the handle; SQLite can hand one out even when opening fails.
    std::shared_ptr<ObjectDatabase> database(new ObjectDatabase(path));
    std::error_code ec;
    if (path.has_parent_path()) {
        // The result in `ec` is not looked at: if the directory is missing, open_v2 fails and
        // reports it.
        std::filesystem::create_directories(path.parent_path(), ec);
    }
    std::string missing;
    if (!SqliteLibrary::get(&missing)) {
        setError(error, databaseError(kObjectDatabaseOpenFailed,
                                      "cannot open " + path.string() + ": " + missing));
        return nullptr;
    }
    const int rc = sqlite().open_v2(
        path.c_str(), &database->db_,
        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        setError(error, databaseError(kObjectDatabaseOpenFailed,
                                      "cannot open " + path.string() + ": " + sqlite().errstr(rc)));
        return nullptr;
    }
    // Result codes now carry details above the low byte, which is why the check below masks with
    // 0xff: 270 & 0xff is 14, the plain SQLITE_CANTOPEN.
    sqlite().extended_result_codes(database->db_, 1);
    // A lock held by another connection is waited for up to two seconds before a call fails as
    // busy.
    sqlite().busy_timeout(database->db_, 2000);
    // Functions are registered per connection, and a case-insensitive predicate can't be prepared
    // without this one. Marking it deterministic promises that equal text folds equally.
    sqlite().create_function_v2(database->db_, "lrv_fold", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                                nullptr, sqlFold, nullptr, nullptr, nullptr);
    // SQLite reads the header lazily: touch the schema now so that a file that is not a
    // database fails here, not at the first query.
    char* message = nullptr;
    const int check = sqlite().exec(database->db_, "SELECT count(*) FROM sqlite_master", nullptr,
                                    nullptr, &message);
    if (check != SQLITE_OK) {
        // SQLite may leave the message null, so the text for the code stands in. It is copied
        // before the message is freed.
        const std::string text = message ? message : sqlite().errstr(check);
        sqlite().free(message);
        const long code = (check & 0xff) == SQLITE_NOTADB ? kObjectDatabaseNotADatabase
                                                          : kObjectDatabaseOpenFailed;
        setError(error, databaseError(code, path.string() + ": " + text));
        return nullptr;
    }
    // Each write on the main thread is its own transaction: WAL with normal syncing keeps
    // them cheap and still durable across a crash of the program.
    database->exec("PRAGMA journal_mode=WAL", nullptr);
    database->exec("PRAGMA synchronous=NORMAL", nullptr);
    return database;
}

ObjectDatabase::Path ObjectDatabase::defaultPath() {
    return foundation::Sandbox::applicationSupport() / "default.sqlite";
}

std::shared_ptr<ObjectDatabase> ObjectDatabase::defaultDatabase(Error* error) {
    auto& holder = foundation::Shared<DefaultDatabase>::instance();
    // A failed open leaves the holder empty, so the next call tries again.
    if (!holder.database) {
        holder.database = open(defaultPath(), error);
    }
    return holder.database;
}

std::shared_ptr<ObjectDatabase> ObjectDatabase::defaultDatabase(const RecordSchema& declaring,
                                                                Error* error) {
    auto db = defaultDatabase(error);
    if (!db)
        return nullptr;
    // The first declaration of a name wins here: once the type is known, a different schema passed
    // under the same name is ignored.
    if (!db->schema(declaring.name) && !db->declare(declaring, error))
        return nullptr;
    return db;
}

// errmsg() describes the connection's latest call, so this has to run before another SQLite call
// replaces the text.
Error ObjectDatabase::sqlError(const std::string& what) const {
    return databaseError(kObjectDatabaseSQL, what + ": " + sqlite().errmsg(db_));
}

// Returns a statement ready for binding, from the cache when the same SQL was used before. The
// cache owns it, so callers reset it but must not finalise it. The caller holds mutex_, and may
// use the pointer only until the next prepare(), which can empty the cache.
sqlite3_stmt* ObjectDatabase::prepare(const std::string& sql, Error* error) const {
    auto found = statements_.find(sql);
    if (found != statements_.end()) {
        // Without the reset SQLite would refuse new bindings on a statement that is still running,
        // and without clearing, a parameter left unbound would keep its value from the last use.
        sqlite().reset(found->second);
        sqlite().clear_bindings(found->second);
        return found->second;
    }
    // Queries with many shapes (IN lists of any length) must not grow the cache forever.
    if (statements_.size() >= 64) {
        // The whole cache goes at once, including statements handed out earlier, so a caller must
        // be done with one before it prepares another.
        for (auto& [text, old] : statements_) {
            sqlite().finalize(old);
        }
        statements_.clear();
    }
    sqlite3_stmt* stmt = nullptr;
    if (sqlite().prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &stmt, nullptr) !=
        SQLITE_OK) {
        setError(error, sqlError("prepare"));
        return nullptr;
    }
    statements_.emplace(sql, stmt);
    return stmt;
}

// Steps a statement to its end, discarding rows. The reset comes before the error is read; that
// works because sqlite3_reset repeats the failure of the last step, so errmsg() still describes
// it.
bool ObjectDatabase::run(sqlite3_stmt* stmt, Error* error) const {
    int rc;
    while ((rc = sqlite().step(stmt)) == SQLITE_ROW) {
    }
    sqlite().reset(stmt);
    if (rc != SQLITE_DONE) {
        setError(error, sqlError("step"));
        return false;
    }
    return true;
}

// For SQL without bound values. It takes no lock itself: the methods that change the file hold
// mutex_ around it, and open() calls it before the database is shared.
bool ObjectDatabase::exec(const std::string& sql, Error* error) const {
    char* message = nullptr;
    if (sqlite().exec(db_, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        setError(error, databaseError(kObjectDatabaseSQL, message ? message : "exec failed"));
        sqlite().free(message);
        return false;
    }
    return true;
}

// Creates the table or brings an older one up to the schema, then makes the type usable. Repeating
// it is harmless, since an existing table is kept and only absent columns are added. Columns
// already there keep their type, and columns no longer in the schema stay in the file.
bool ObjectDatabase::declare(const RecordSchema& schema, Error* error) {
    std::lock_guard lock(mutex_);
    std::set<std::string> names;
    // The primary key must be one of the fields: get() and deleteRecord() dereference
    // schema.field(primaryKey) without a check and rely on this.
    bool ok = isIdentifier(schema.name) && schema.field(schema.primaryKey) != nullptr;
    for (const auto& field : schema.fields) {
        // insert().second is false for a name seen before, so a repeated field makes the schema
        // bad.
        ok = ok && isIdentifier(field.name) && names.insert(field.name).second;
    }
    if (!ok) {
        setError(error,
                 databaseError(kObjectDatabaseBadSchema, "bad schema for \"" + schema.name + "\""));
        return false;
    }
    std::string create = "CREATE TABLE IF NOT EXISTS " + quoted(schema.name) + " (";
    for (std::size_t i = 0; i < schema.fields.size(); ++i) {
        const auto& field = schema.fields[i];
        create += (i ? ", " : "") + quoted(field.name) + " " + columnType(field.type);
        if (field.name == schema.primaryKey) {
            // NOT NULL has to be spelled out, because SQLite otherwise accepts NULL in a primary
            // key that is not INTEGER.
            create += " PRIMARY KEY NOT NULL";
        }
    }
    create += ")";
    if (!exec(create, error)) {
        return false;
    }
    // Fields added since the file was written become new columns holding the default.
    std::set<std::string> existing;
    sqlite3_stmt* info = prepare("SELECT name FROM pragma_table_info(?)", error);
    if (!info) {
        return false;
    }
    sqlite().bind_text(info, 1, schema.name.c_str(), -1, SQLITE_TRANSIENT);
    while (sqlite().step(info) == SQLITE_ROW) {
        existing.insert(reinterpret_cast<const char*>(sqlite().column_text(info, 0)));
    }
    // The read must end here: the statements below alter the same table, and their prepare() may
    // finalise this one.
    sqlite().reset(info);
    for (const auto& field : schema.fields) {
        if (existing.count(field.name)) {
            continue;
        }
        // ADD COLUMN leaves NULL in the rows already present, so the UPDATE below fills them. The
        // default is worked out once, so with defaultIsNow all old rows get the same time.
        if (!exec("ALTER TABLE " + quoted(schema.name) + " ADD COLUMN " + quoted(field.name) + " " +
                      columnType(field.type),
                  error)) {
            return false;
        }
        const std::string fill =
            "UPDATE " + quoted(schema.name) + " SET " + quoted(field.name) + " = ?";
        sqlite3_stmt* stmt = prepare(fill, error);
        if (!stmt || bindValue(stmt, 1, defaultFor(field)) != SQLITE_OK || !run(stmt, error)) {
            return false;
        }
    }
    // Set last, so a declaration that failed on the way does not make the type available.
    schemas_[schema.name] = schema;
    return true;
}

// The pointer leads into schemas_ and is used after the lock is released. Declaring the same type
// again overwrites the schema it points to.
const RecordSchema* ObjectDatabase::schema(const std::string& type) const {
    std::lock_guard lock(mutex_);
    auto found = schemas_.find(type);
    return found == schemas_.end() ? nullptr : &found->second;
}

// Builds a record in memory without writing it. An unknown type gives an empty object, not an
// error.
Json ObjectDatabase::makeRecord(const std::string& type) const {
    const RecordSchema* s = schema(type);
    Json record = Json::object();
    if (s) {
        for (const auto& field : s->fields) {
            record[field.name] = defaultFor(field);
        }
    }
    return record;
}

// Reads columns by position, so the statement must select exactly what selectList() gives for this
// same schema.
Json ObjectDatabase::readRow(const RecordSchema& schema, sqlite3_stmt* stmt) const {
    Json record = Json::object();
    for (int i = 0; i < static_cast<int>(schema.fields.size()); ++i) {
        const auto& field = schema.fields[static_cast<std::size_t>(i)];
        if (sqlite().column_type(stmt, i) == SQLITE_NULL) {
            // A stored NULL reads as the field's default, so callers find a value for each field
            // of the schema.
            record[field.name] = defaultFor(field);
            continue;
        }
        switch (field.type) {
            case FieldType::Text: {
                const auto* text = reinterpret_cast<const char*>(sqlite().column_text(stmt, i));
                // Taking the length from column_bytes keeps text that contains NUL characters
                // whole.
                record[field.name] = std::string(
                    text ? text : "", static_cast<std::size_t>(sqlite().column_bytes(stmt, i)));
                break;
            }
            case FieldType::Integer:
                record[field.name] = static_cast<std::int64_t>(sqlite().column_int64(stmt, i));
                break;
            case FieldType::Bool:
                record[field.name] = sqlite().column_int64(stmt, i) != 0;
                break;
            case FieldType::Real:
            case FieldType::Date:
                record[field.name] = sqlite().column_double(stmt, i);
                break;
        }
    }
    return record;
}

namespace {
// Naming the columns, where "*" would take the table's order, ties position i to field i. A column
// added later sits at the end of the table even if its field stands in the middle of the schema.
std::string selectList(const RecordSchema& schema) {
    std::string list;
    for (std::size_t i = 0; i < schema.fields.size(); ++i) {
        list += (i ? ", " : "") + quoted(schema.fields[i].name);
    }
    return list;
}
}  // namespace

// No value means either that no such record exists or that the read failed; only `error` tells the
// two apart.
std::optional<Json> ObjectDatabase::get(const std::string& type, const Json& key,
                                        Error* error) const {
    std::lock_guard lock(mutex_);
    auto found = schemas_.find(type);
    if (found == schemas_.end()) {
        setError(error,
                 databaseError(kObjectDatabaseUnknownType, "no record type \"" + type + "\""));
        return std::nullopt;
    }
    const auto& s = found->second;
    const std::string sql = "SELECT " + selectList(s) + " FROM " + quoted(s.name) + " WHERE " +
                            quoted(s.primaryKey) + " = ?";
    sqlite3_stmt* stmt = prepare(sql, error);
    if (!stmt) {
        return std::nullopt;
    }
    // The key is converted just as addOrUpdate() converts it, so the same JSON key finds the row
    // it wrote.
    bindValue(stmt, 1, normalised(*s.field(s.primaryKey), key));
    std::optional<Json> result;
    const int rc = sqlite().step(stmt);
    if (rc == SQLITE_ROW) {
        result = readRow(s, stmt);
    } else if (rc != SQLITE_DONE) {
        setError(error, sqlError("get"));
    }
    sqlite().reset(stmt);
    return result;
}

bool ObjectDatabase::addOrUpdate(const std::string& type, const Json& record, Error* error) {
    std::lock_guard lock(mutex_);
    auto found = schemas_.find(type);
    if (found == schemas_.end()) {
        setError(error,
                 databaseError(kObjectDatabaseUnknownType, "no record type \"" + type + "\""));
        return false;
    }
    const auto& s = found->second;
    if (!record.is_object()) {
        setError(error, databaseError(kObjectDatabaseMissingKey, "a record is an object"));
        return false;
    }
    // The key is required even for a new record; it is not filled from a default.
    const Json* key = foundation::json::get(record, s.primaryKey);
    if (!key) {
        setError(error, databaseError(kObjectDatabaseMissingKey,
                                      "record without \"" + s.primaryKey + "\""));
        return false;
    }
    // One unknown name refuses the whole record before anything is written.
    for (const auto& [name, value] : record.items()) {
        if (!s.field(name)) {
            setError(error, databaseError(kObjectDatabaseUnknownField,
                                          "no field \"" + name + "\" in " + type));
            return false;
        }
    }
    // A new record takes every default; an existing one changes only the named fields.
    std::string columns, placeholders, updates;
    std::vector<Json> values;
    // All fields go into the INSERT, but only the named ones other than the key go into the update
    // part. With fields id, title and count, the record {id: 7, title: "x"} inserts three values;
    // if row 7 exists, just its title changes and its count stays.
    for (const auto& field : s.fields) {
        const bool named = record.contains(field.name);
        // An empty `values` marks the first column, so the value must be pushed after both lists
        // are extended.
        columns += (values.empty() ? "" : ", ") + quoted(field.name);
        placeholders += values.empty() ? "?" : ", ?";
        // `named` guards the lookup as well: indexing a const Json with an absent key is
        // undefined.
        values.push_back(named ? normalised(field, record[field.name]) : defaultFor(field));
        if (named && field.name != s.primaryKey) {
            updates += (updates.empty() ? "" : ", ") + quoted(field.name) + " = excluded." +
                       quoted(field.name);
        }
    }
    // "excluded" is SQLite's name for the row that could not be inserted. A record with nothing
    // but its key has no updates, so it creates the row or leaves an existing one untouched.
    std::string sql = "INSERT INTO " + quoted(s.name) + " (" + columns + ") VALUES (" +
                      placeholders + ") ON CONFLICT(" + quoted(s.primaryKey) + ") DO " +
                      (updates.empty() ? "NOTHING" : "UPDATE SET " + updates);
    sqlite3_stmt* stmt = prepare(sql, error);
    if (!stmt) {
        return false;
    }
    for (std::size_t i = 0; i < values.size(); ++i) {
        bindValue(stmt, static_cast<int>(i + 1), values[i]);
    }
    // Raised before the statement runs, so it moves even if the write fails. A reader may then
    // refetch needlessly but does not miss a change.
    ++generation_;
    return run(stmt, error);
}

bool ObjectDatabase::deleteRecord(const std::string& type, const Json& key, Error* error) {
    std::lock_guard lock(mutex_);
    auto found = schemas_.find(type);
    if (found == schemas_.end()) {
        setError(error,
                 databaseError(kObjectDatabaseUnknownType, "no record type \"" + type + "\""));
        return false;
    }
    const auto& s = found->second;
    sqlite3_stmt* stmt =
        prepare("DELETE FROM " + quoted(s.name) + " WHERE " + quoted(s.primaryKey) + " = ?", error);
    if (!stmt) {
        return false;
    }
    bindValue(stmt, 1, normalised(*s.field(s.primaryKey), key));
    ++generation_;
    // Deleting a key that has no row succeeds too, since the statement simply finishes.
    return run(stmt, error);
}

bool ObjectDatabase::beginWrite(Error* error) {
    std::lock_guard lock(mutex_);
    if (inTransaction_) {
        setError(error,
                 databaseError(kObjectDatabaseTransaction, "already in a write transaction"));
        return false;
    }
    // IMMEDIATE takes the write lock now, so a conflict with another connection shows up here and
    // not at the first write inside the transaction.
    if (!exec("BEGIN IMMEDIATE", error)) {
        return false;
    }
    inTransaction_ = true;
    return true;
}

bool ObjectDatabase::commitWrite(Error* error) {
    std::lock_guard lock(mutex_);
    if (!inTransaction_) {
        setError(error,
                 databaseError(kObjectDatabaseTransaction, "no write transaction to commit"));
        return false;
    }
    if (!exec("COMMIT", error)) {
        // The flag must still be set at this point, or cancelWrite() would return without rolling
        // back. It passes no error slot, so the reason the commit failed stays in `error`.
        cancelWrite();
        return false;
    }
    inTransaction_ = false;
    ++generation_;
    return true;
}

void ObjectDatabase::cancelWrite() {
    std::lock_guard lock(mutex_);
    if (!inTransaction_) {
        return;
    }
    // The flag is cleared even when ROLLBACK fails, which happens when SQLite has already ended
    // the transaction by itself after an error.
    exec("ROLLBACK", nullptr);
    inTransaction_ = false;
    // Rows read during the transaction may no longer exist, so undoing it counts as a change as
    // well.
    ++generation_;
}

bool ObjectDatabase::isInWriteTransaction() const {
    std::lock_guard lock(mutex_);
    return inTransaction_;
}

bool ObjectDatabase::transaction(const std::function<bool()>& body, Error* error) {
    // Held until the commit or rollback, so other threads wait and can't slip their writes into
    // this transaction. The body may use this database on the same thread, but a nested
    // transaction() or beginWrite() is refused.
    std::lock_guard lock(mutex_);
    if (!beginWrite(error)) {
        return false;
    }
    if (!body()) {
        // A body that returns false rolls back without setting `error`; false with an untouched
        // error therefore means that the body declined.
        cancelWrite();
        return false;
    }
    return commitWrite(error);
}

ObjectResults ObjectDatabase::objects(const std::string& type, Predicate predicate) {
    // shared_from_this() requires the database to be owned by a shared_ptr, as the one from open()
    // is.
    return ObjectResults(shared_from_this(), type, std::move(predicate));
}

// Returns the matching rows in order. An empty result can mean no match, an unknown type or field,
// or a failed query, so callers who care must look at `error`.
std::vector<Json> ObjectDatabase::fetch(const std::string& type, const Predicate& predicate,
                                        const std::string& sortField, bool ascending,
                                        Error* error) const {
    std::lock_guard lock(mutex_);
    std::vector<Json> rows;
    auto found = schemas_.find(type);
    if (found == schemas_.end()) {
        setError(error,
                 databaseError(kObjectDatabaseUnknownType, "no record type \"" + type + "\""));
        return rows;
    }
    const auto& s = found->second;
    Compiled where;
    if (!compile(s, predicate, where, error)) {
        return rows;
    }
    // For an INTEGER primary key the rowid is the key itself, so the plain order is by key there.
    std::string order = "rowid";
    if (!sortField.empty()) {
        if (!s.field(sortField)) {
            setError(error, databaseError(kObjectDatabaseUnknownField,
                                          "no field \"" + sortField + "\" in " + type));
            return rows;
        }
        // The field name was checked against the schema because it goes into the SQL as text.
        // Adding rowid settles ties, so rows with equal sort values keep the same order from one
        // fetch to the next.
        order = quoted(sortField) + (ascending ? " ASC" : " DESC") + ", rowid";
    }
    const std::string sql = "SELECT " + selectList(s) + " FROM " + quoted(s.name) + " WHERE " +
                            where.sql + " ORDER BY " + order;
    sqlite3_stmt* stmt = prepare(sql, error);
    if (!stmt) {
        return rows;
    }
    for (std::size_t i = 0; i < where.parameters.size(); ++i) {
        bindValue(stmt, static_cast<int>(i + 1), where.parameters[i]);
    }
    int rc;
    while ((rc = sqlite().step(stmt)) == SQLITE_ROW) {
        rows.push_back(readRow(s, stmt));
    }
    if (rc != SQLITE_DONE) {
        setError(error, sqlError("query"));
        // Rows read before the failure are dropped, so a partial list is not taken for the full
        // result.
        rows.clear();
    }
    sqlite().reset(stmt);
    return rows;
}

// The number itself means nothing; compare it with one taken earlier to learn whether records may
// have changed through this object since then.
std::uint64_t ObjectDatabase::generation() const {
    std::lock_guard lock(mutex_);
    return generation_;
}

}  // namespace kits

#include "Database.h"

#include <cctype>
#include <stdexcept>
#include <unordered_map>

#include <sqlite3.h>

namespace localservice {

std::int64_t SqlRow::integer(int column) const {
    return sqlite3_column_int64(statement_, column);
}

double SqlRow::real(int column) const {
    return sqlite3_column_double(statement_, column);
}

std::string SqlRow::text(int column) const {
    const auto* bytes = sqlite3_column_text(statement_, column);
    if (!bytes)
        return {};
    return std::string(reinterpret_cast<const char*>(bytes),
                       static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)));
}

bool SqlRow::isNull(int column) const {
    return sqlite3_column_type(statement_, column) == SQLITE_NULL;
}

// One SQLite connection and the statements prepared on it.
struct Database::Connection {
    sqlite3* db = nullptr;
    // Found by the text the caller holds, without copying it first.
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const {
            return std::hash<std::string_view>()(text);
        }
    };
    std::unordered_map<std::string, sqlite3_stmt*, TextHash, std::equal_to<>> statements;

    explicit Connection(const std::string& path) {
        if (sqlite3_open_v2(path.c_str(), &db,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                            nullptr) != SQLITE_OK) {
            std::string message = db ? sqlite3_errmsg(db) : "out of memory";
            sqlite3_close(db);
            throw std::runtime_error("cannot open " + path + ": " + message);
        }
        // Every request runs a few dozen statements on its connection: a larger lookaside
        // pool serves their cursors and values without the heap (SQLite's default pool is
        // spent after a few statements).
        sqlite3_db_config(db, SQLITE_DBCONFIG_LOOKASIDE, nullptr, 1200, 1000);
        sqlite3_busy_timeout(db, 5000);
    }
    ~Connection() {
        for (auto& [sql, statement] : statements)
            sqlite3_finalize(statement);
        sqlite3_close(db);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    [[noreturn]] void fail(const std::string& what) const {
        throw std::runtime_error(what + ": " + sqlite3_errmsg(db));
    }

    sqlite3_stmt* prepare(std::string_view sql) {
        auto found = statements.find(sql);
        if (found != statements.end())
            return found->second;
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()),
                               SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK) {
            fail("cannot prepare " + std::string(sql));
        }
        statements.emplace(std::string(sql), statement);
        return statement;
    }

    // A statement without parameters or rows (BEGIN, COMMIT), prepared once.
    void execute(std::string_view sql) {
        sqlite3_stmt* statement = prepare(sql);
        int rc = sqlite3_step(statement);
        sqlite3_reset(statement);
        if (rc != SQLITE_DONE)
            fail(std::string(sql) + " failed");
    }

    void exec(const std::string& sql) {
        char* message = nullptr;
        if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
            std::string text = message ? message : "unknown error";
            sqlite3_free(message);
            throw std::runtime_error("SQL script failed: " + text);
        }
    }
};

namespace {

// The read scope open on this thread, and the database whose write transaction this thread
// is inside (its statements then all run in that transaction).
thread_local Database::ReadScope* tlScope = nullptr;
thread_local const Database* tlWriting = nullptr;

// Only a query that reads and nothing else goes to a read connection; pragmas and
// transaction statements stay on the write connection, whose state they are about.
bool isQuery(sqlite3_stmt* statement, std::string_view sql) {
    if (!sqlite3_stmt_readonly(statement))
        return false;
    std::size_t i = 0;
    while (i < sql.size() && std::isspace(static_cast<unsigned char>(sql[i])))
        ++i;
    auto startsWith = [&](std::string_view word) {
        if (sql.size() - i < word.size())
            return false;
        for (std::size_t k = 0; k < word.size(); ++k) {
            if (std::toupper(static_cast<unsigned char>(sql[i + k])) != word[k])
                return false;
        }
        return true;
    };
    return startsWith("SELECT") || startsWith("WITH");
}

}  // namespace

Database::Database(const std::string& path)
    : path_(path), writer_(std::make_unique<Connection>(path)) {
    writer_->exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON;");
}

Database::~Database() = default;

Database::ReadScope::ReadScope(Database& database) : database_(database), outer_(tlScope) {
    tlScope = this;
}

Database::ReadScope::~ReadScope() {
    tlScope = outer_;
    if (!reader_)
        return;
    if (reading_) {
        // A read transaction changed nothing: its end fails only with a broken file, and
        // then the connection is not given back.
        try {
            reader_->execute("COMMIT");
        } catch (const std::exception&) {
            delete reader_;
            return;
        }
    }
    database_.giveBack(reader_);
}

Database::ReadScope* Database::scope() const {
    return tlScope && &tlScope->database_ == this ? tlScope : nullptr;
}

Database::Connection* Database::takeReader() {
    {
        std::lock_guard lock(readersMutex_);
        if (!idleReaders_.empty()) {
            auto reader = std::move(idleReaders_.back());
            idleReaders_.pop_back();
            return reader.release();
        }
    }
    auto reader = std::make_unique<Connection>(path_);
    // A read connection never writes, whatever it is asked.
    reader->exec("PRAGMA query_only=ON;");
    return reader.release();
}

void Database::giveBack(Connection* reader) {
    std::unique_ptr<Connection> owned(reader);
    // As many stay open as were busy at once in a burst, within reason.
    constexpr std::size_t kMostIdle = 32;
    std::lock_guard lock(readersMutex_);
    if (idleReaders_.size() < kMostIdle)
        idleReaders_.push_back(std::move(owned));
}

void Database::endSnapshot() {
    // Inside this thread's transaction every statement is the writer's, and no snapshot is open.
    if (tlWriting == this)
        return;
    if (auto* open = scope(); open && open->reading_) {
        open->reader_->execute("COMMIT");
        open->reading_ = false;
    }
}

void Database::script(const std::string& sql) {
    endSnapshot();
    std::lock_guard lock(mutex_);
    writer_->exec(sql);
}

int Database::runOn(Connection& connection, sqlite3_stmt* statement, std::string_view sql,
                    const std::vector<SqlValue>& parameters, RowFunction row) {
    struct Reset {
        sqlite3_stmt* s;
        ~Reset() {
            sqlite3_reset(s);
            sqlite3_clear_bindings(s);
        }
    } reset{statement};
    int index = 1;
    for (const auto& value : parameters) {
        int rc = SQLITE_OK;
        if (std::holds_alternative<std::nullptr_t>(value)) {
            rc = sqlite3_bind_null(statement, index);
        } else if (const auto* i = std::get_if<std::int64_t>(&value)) {
            rc = sqlite3_bind_int64(statement, index, *i);
        } else if (const auto* d = std::get_if<double>(&value)) {
            rc = sqlite3_bind_double(statement, index, *d);
        } else {
            const auto& s = std::get<std::string>(value);
            rc = sqlite3_bind_text(statement, index, s.data(), static_cast<int>(s.size()),
                                   SQLITE_TRANSIENT);
        }
        if (rc != SQLITE_OK)
            connection.fail("cannot bind parameter");
        ++index;
    }
    for (;;) {
        int rc = sqlite3_step(statement);
        if (rc == SQLITE_ROW) {
            if (row)
                row(SqlRow(statement));
            continue;
        }
        if (rc == SQLITE_DONE)
            break;
        connection.fail("statement failed: " + std::string(sql));
    }
    return sqlite3_changes(connection.db);
}

int Database::runWriting(std::string_view sql, const std::vector<SqlValue>& parameters,
                         RowFunction row, std::int64_t* rowId) {
    // The reads after a write see it: the snapshot before it ends here.
    endSnapshot();
    std::lock_guard lock(mutex_);
    const int changed = runOn(*writer_, writer_->prepare(sql), sql, parameters, row);
    if (rowId)
        *rowId = sqlite3_last_insert_rowid(writer_->db);
    return changed;
}

int Database::run(std::string_view sql, const std::vector<SqlValue>& parameters, RowFunction row) {
    ReadScope* open = tlWriting == this ? nullptr : scope();
    if (!open)
        return runWriting(sql, parameters, row, nullptr);
    if (!open->reader_)
        open->reader_ = takeReader();
    Connection& reader = *open->reader_;
    sqlite3_stmt* statement = reader.prepare(sql);
    if (!isQuery(statement, sql))
        return runWriting(sql, parameters, row, nullptr);
    if (!open->reading_) {
        reader.execute("BEGIN");
        open->reading_ = true;
    }
    return runOn(reader, statement, sql, parameters, row);
}

std::int64_t Database::insert(std::string_view sql, const std::vector<SqlValue>& parameters) {
    std::int64_t rowId = 0;
    runWriting(sql, parameters, nullptr, &rowId);
    return rowId;
}

std::optional<std::int64_t> Database::integer(std::string_view sql,
                                              const std::vector<SqlValue>& parameters) {
    std::optional<std::int64_t> result;
    run(sql, parameters, [&](const SqlRow& r) {
        if (!result && !r.isNull(0))
            result = r.integer(0);
    });
    return result;
}

std::optional<std::string> Database::text(std::string_view sql,
                                          const std::vector<SqlValue>& parameters) {
    std::optional<std::string> result;
    run(sql, parameters, [&](const SqlRow& r) {
        if (!result && !r.isNull(0))
            result = r.text(0);
    });
    return result;
}

void Database::transaction(const std::function<void()>& work) {
    endSnapshot();
    std::lock_guard lock(mutex_);
    if (depth_ > 0) {
        ++depth_;
        struct Leave {
            int& depth;
            ~Leave() { --depth; }
        } leave{depth_};
        work();
        return;
    }
    writer_->execute("BEGIN IMMEDIATE");
    depth_ = 1;
    struct Leave {
        int& depth;
        const Database* outer;
        ~Leave() {
            depth = 0;
            tlWriting = outer;
        }
    };
    Leave leave{depth_, tlWriting};
    tlWriting = this;
    // An error that SQLite answers by rolling back on its own leaves nothing to roll back.
    auto rollBack = [this] {
        if (!sqlite3_get_autocommit(writer_->db))
            writer_->execute("ROLLBACK");
    };
    try {
        work();
    } catch (...) {
        rollBack();
        throw;
    }
    try {
        writer_->execute("COMMIT");
    } catch (...) {
        rollBack();
        throw;
    }
}

}  // namespace localservice

#include "Database.h"

#include <stdexcept>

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

Database::Database(const std::string& path) {
    if (sqlite3_open_v2(path.c_str(), &db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        db_ = nullptr;
        throw std::runtime_error("cannot open " + path + ": " + message);
    }
    // Every request runs a few dozen statements on this one connection: a larger lookaside
    // pool serves their cursors and values without the heap (SQLite's default pool is
    // spent after a few statements).
    sqlite3_db_config(db_, SQLITE_DBCONFIG_LOOKASIDE, nullptr, 1200, 1000);
    sqlite3_busy_timeout(db_, 5000);
    script("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON;");
}

Database::~Database() {
    for (auto& [sql, statement] : statements_)
        sqlite3_finalize(statement);
    sqlite3_close(db_);
}

void Database::fail(const std::string& what) const {
    throw std::runtime_error(what + ": " + sqlite3_errmsg(db_));
}

void Database::script(const std::string& sql) {
    std::lock_guard lock(mutex_);
    char* message = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        std::string text = message ? message : "unknown error";
        sqlite3_free(message);
        throw std::runtime_error("SQL script failed: " + text);
    }
}

sqlite3_stmt* Database::prepare(std::string_view sql) {
    auto found = statements_.find(sql);
    if (found != statements_.end())
        return found->second;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                           &statement, nullptr) != SQLITE_OK) {
        fail("cannot prepare " + std::string(sql));
    }
    statements_.emplace(std::string(sql), statement);
    return statement;
}

int Database::run(std::string_view sql, const std::vector<SqlValue>& parameters, RowFunction row) {
    std::lock_guard lock(mutex_);
    sqlite3_stmt* statement = prepare(sql);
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
            fail("cannot bind parameter");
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
        fail("statement failed: " + std::string(sql));
    }
    return sqlite3_changes(db_);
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

std::int64_t Database::lastInsertRowId() const {
    return sqlite3_last_insert_rowid(db_);
}

void Database::transaction(const std::function<void()>& work) {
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
    script("BEGIN IMMEDIATE");
    depth_ = 1;
    try {
        work();
    } catch (...) {
        depth_ = 0;
        script("ROLLBACK");
        throw;
    }
    depth_ = 0;
    script("COMMIT");
}

}  // namespace localservice

#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace localservice {

// A value bound to a statement parameter: null, an integer, a real or text.
using SqlValue = std::variant<std::nullptr_t, std::int64_t, double, std::string>;

// One row of a result, read by column position.
class SqlRow {
  public:
    explicit SqlRow(sqlite3_stmt* statement) : statement_(statement) {}
    std::int64_t integer(int column) const;
    double real(int column) const;
    std::string text(int column) const;
    bool isNull(int column) const;

  private:
    sqlite3_stmt* statement_;
};

// What a statement calls for each result row: any callable taking a SqlRow, borrowed for
// the length of the statement and never copied, so that running a statement allocates
// nothing for it (most callers capture several locals).
class RowFunction {
  public:
    RowFunction() = default;
    RowFunction(std::nullptr_t) {}
    template <typename F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, RowFunction> &&
             std::is_invocable_v<F&, const SqlRow&>) RowFunction(F&& function)
        : object_(const_cast<void*>(static_cast<const void*>(std::addressof(function)))),
          call_([](void* object, const SqlRow& row) {
              (*static_cast<std::remove_reference_t<F>*>(object))(row);
          }) {}

    explicit operator bool() const { return call_ != nullptr; }
    void operator()(const SqlRow& row) const { call_(object_, row); }

  private:
    void* object_ = nullptr;
    void (*call_)(void*, const SqlRow&) = nullptr;
};

// The service's SQLite file (in WAL mode). Statements are prepared once per connection,
// cached by their text and run with bound parameters only.
//
// Writes go through one connection under one lock: a `transaction` and each single statement
// outside one hold it, so that writes are serialised and a handler's reads and writes inside
// one transaction see and leave a consistent world.
//
// A thread serving a request opens a `ReadScope`: its reads outside transactions then run on
// a read connection of its own, beside the other requests' reads and writes, without the
// lock. The reads see one snapshot of the file; a write the thread makes ends it, so that
// the reads after it see that write. Outside a scope every statement runs on the write
// connection, as one statement under the lock.
class Database {
    struct Connection;

  public:
    explicit Database(const std::string& path);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // While it lives, the reads of the thread that made it come from a snapshot on a read
    // connection (see above). Scopes do not nest with another database's on one thread.
    class ReadScope {
      public:
        explicit ReadScope(Database& database);
        ~ReadScope();
        ReadScope(const ReadScope&) = delete;
        ReadScope& operator=(const ReadScope&) = delete;

      private:
        friend class Database;
        Database& database_;
        Connection* reader_ = nullptr;
        bool reading_ = false;  // a read transaction is open on reader_
        ReadScope* outer_ = nullptr;
    };

    // Runs several statements without parameters (the schema), on the write connection.
    void script(const std::string& sql);

    // Runs one statement; `row` sees each result row. Returns the number of rows changed.
    int run(std::string_view sql, const std::vector<SqlValue>& parameters = {},
            RowFunction row = nullptr);
    // Runs an INSERT and returns the row id it gave, taken on the write connection under the
    // same lock as the insert (another thread's insert cannot come between them).
    std::int64_t insert(std::string_view sql, const std::vector<SqlValue>& parameters = {});
    // The first column of the first row, if any.
    std::optional<std::int64_t> integer(std::string_view sql,
                                        const std::vector<SqlValue>& parameters = {});
    std::optional<std::string> text(std::string_view sql,
                                    const std::vector<SqlValue>& parameters = {});

    // Runs `work` inside one transaction under the write lock: committed when it returns,
    // rolled back when it throws (the exception goes on).
    void transaction(const std::function<void()>& work);

  private:
    int runOn(Connection& connection, sqlite3_stmt* statement, std::string_view sql,
              const std::vector<SqlValue>& parameters, RowFunction row);
    int runWriting(std::string_view sql, const std::vector<SqlValue>& parameters, RowFunction row,
                   std::int64_t* rowId);
    ReadScope* scope() const;
    // Ends the read snapshot this thread's scope holds, if any, so that what it writes next
    // is seen by its reads after.
    void endSnapshot();
    Connection* takeReader();
    void giveBack(Connection* reader);

    std::string path_;
    std::unique_ptr<Connection> writer_;
    std::recursive_mutex mutex_;
    int depth_ = 0;  // nested transactions join the outer one
    // Read connections not in use; more are opened while all are.
    std::mutex readersMutex_;
    std::vector<std::unique_ptr<Connection>> idleReaders_;
};

}  // namespace localservice

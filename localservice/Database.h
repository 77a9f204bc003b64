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
#include <unordered_map>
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

// The service's SQLite file. Statements are prepared once, cached by their text and run
// with bound parameters only. One connection serves every thread; `transaction` and each
// single statement hold the connection's lock, so a handler's reads and writes inside one
// transaction see and leave a consistent world.
class Database {
  public:
    explicit Database(const std::string& path);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Runs several statements without parameters (the schema).
    void script(const std::string& sql);

    // Runs one statement; `row` sees each result row. Returns the number of rows changed.
    int run(std::string_view sql, const std::vector<SqlValue>& parameters = {},
            RowFunction row = nullptr);
    // The first column of the first row, if any.
    std::optional<std::int64_t> integer(std::string_view sql,
                                        const std::vector<SqlValue>& parameters = {});
    std::optional<std::string> text(std::string_view sql,
                                    const std::vector<SqlValue>& parameters = {});
    std::int64_t lastInsertRowId() const;

    // Runs `work` inside one transaction under the connection's lock: committed when it
    // returns, rolled back when it throws (the exception goes on).
    void transaction(const std::function<void()>& work);

  private:
    sqlite3_stmt* prepare(std::string_view sql);
    [[noreturn]] void fail(const std::string& what) const;

    sqlite3* db_ = nullptr;
    std::recursive_mutex mutex_;
    int depth_ = 0;  // nested transactions join the outer one
    // Found by the text the caller holds, without copying it first.
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const {
            return std::hash<std::string_view>()(text);
        }
    };
    std::unordered_map<std::string, sqlite3_stmt*, TextHash, std::equal_to<>> statements_;
};

}  // namespace localservice

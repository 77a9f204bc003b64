#pragma once

#include <string>

#include <sqlite3.h>

namespace kits {

// SQLite, opened when the first object database opens rather than linked: the start of the
// program, which shows its first screen before it reads any database, then neither loads nor
// relocates it.
//
// The members are SQLite's functions by their names without the "sqlite3_" prefix, with its own
// types (SqliteLibrary::get()->open_v2(...)).
#define LIRVANE_SQLITE_FUNCTIONS(X) \
    X(bind_double)                  \
    X(bind_int)                     \
    X(bind_int64)                   \
    X(bind_null)                    \
    X(bind_text)                    \
    X(busy_timeout)                 \
    X(clear_bindings)               \
    X(close_v2)                     \
    X(column_bytes)                 \
    X(column_double)                \
    X(column_int64)                 \
    X(column_text)                  \
    X(column_type)                  \
    X(create_function_v2)           \
    X(errmsg)                       \
    X(errstr)                       \
    X(exec)                         \
    X(extended_result_codes)        \
    X(finalize)                     \
    X(free)                         \
    X(open_v2)                      \
    X(prepare_v2)                   \
    X(reset)                        \
    X(result_null)                  \
    X(result_text)                  \
    X(step)                         \
    X(value_bytes)                  \
    X(value_text)                   \
    X(value_type)

struct SqliteLibrary {
#define LIRVANE_SQLITE_MEMBER(name) decltype(&::sqlite3_##name) name = nullptr;
    LIRVANE_SQLITE_FUNCTIONS(LIRVANE_SQLITE_MEMBER)
#undef LIRVANE_SQLITE_MEMBER

    // The library, opened on the first call (from any thread; later calls only read); nullptr
    // when it cannot be opened or lacks a function, with the reason in `error`. It stays open to
    // the end of the process.
    static const SqliteLibrary* get(std::string* error = nullptr);

    // Opens the library of run-time name `soname` and fills `library`; false with the reason in
    // `error` when it cannot be opened or lacks a function.
    static bool load(const char* soname, SqliteLibrary* library, std::string* error);
};

}  // namespace kits

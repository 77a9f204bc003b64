#include "platform/kits/SqliteLibrary.h"

#include "platform/foundation/RuntimeLibrary.h"

namespace kits {

bool SqliteLibrary::load(const char* soname, SqliteLibrary* library, std::string* error) {
    foundation::RuntimeLibrary opened;
    if (!opened.open(soname, "SQLite", error))
        return false;
#define LIRVANE_SQLITE_RESOLVE(name)                             \
    if (!opened.resolve(library->name, "sqlite3_" #name, error)) \
        return false;
    LIRVANE_SQLITE_FUNCTIONS(LIRVANE_SQLITE_RESOLVE)
#undef LIRVANE_SQLITE_RESOLVE
    return true;
}

const SqliteLibrary* SqliteLibrary::get(std::string* error) {
    return foundation::loadOnce<SqliteLibrary>(
        // The run-time name of SQLite 3, the same for every release of it.
        [](SqliteLibrary* library, std::string* failure) {
            return load("libsqlite3.so.0", library, failure);
        },
        error);
}

}  // namespace kits

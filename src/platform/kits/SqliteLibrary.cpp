#include "platform/kits/SqliteLibrary.h"

#include <dlfcn.h>

#include <mutex>

namespace kits {

bool SqliteLibrary::load(const char* soname, SqliteLibrary* library, std::string* error) {
    void* handle = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* reason = ::dlerror();
        *error = std::string("SQLite cannot be loaded: ") + (reason ? reason : "not found");
        return false;
    }
#define LIRVANE_SQLITE_RESOLVE(name)                                                              \
    library->name = reinterpret_cast<decltype(library->name)>(::dlsym(handle, "sqlite3_" #name)); \
    if (!library->name) {                                                                         \
        *error = std::string(soname) + " has no sqlite3_" #name;                                  \
        ::dlclose(handle);                                                                        \
        return false;                                                                             \
    }
    LIRVANE_SQLITE_FUNCTIONS(LIRVANE_SQLITE_RESOLVE)
#undef LIRVANE_SQLITE_RESOLVE
    return true;
}

const SqliteLibrary* SqliteLibrary::get(std::string* error) {
    static std::once_flag once;
    static SqliteLibrary library;
    static bool complete = false;
    static std::string failure;
    std::call_once(once, [] {
        // The run-time name of SQLite 3, the same for every release of it.
        complete = load("libsqlite3.so.0", &library, &failure);
    });
    if (!complete && error)
        *error = failure;
    return complete ? &library : nullptr;
}

}  // namespace kits

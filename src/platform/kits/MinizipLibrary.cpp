#include "platform/kits/MinizipLibrary.h"

#include <dlfcn.h>

#include <mutex>

namespace kits {

bool MinizipLibrary::load(const char* soname, MinizipLibrary* library, std::string* error) {
    void* handle = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* reason = ::dlerror();
        *error = std::string("minizip cannot be loaded: ") + (reason ? reason : "not found");
        return false;
    }
#define LIRVANE_MINIZIP_RESOLVE(name)                                                        \
    library->name = reinterpret_cast<decltype(library->name)>(::dlsym(handle, "unz" #name)); \
    if (!library->name) {                                                                    \
        *error = std::string(soname) + " has no unz" #name;                                  \
        ::dlclose(handle);                                                                   \
        return false;                                                                        \
    }
    LIRVANE_MINIZIP_FUNCTIONS(LIRVANE_MINIZIP_RESOLVE)
#undef LIRVANE_MINIZIP_RESOLVE
    return true;
}

const MinizipLibrary* MinizipLibrary::get(std::string* error) {
    static std::once_flag once;
    static MinizipLibrary library;
    static bool complete = false;
    static std::string failure;
    std::call_once(once, [] {
        // The run-time name of the minizip that zlib's sources carry (1.1 and later).
        complete = load("libminizip.so.1", &library, &failure);
    });
    if (!complete && error)
        *error = failure;
    return complete ? &library : nullptr;
}

}  // namespace kits

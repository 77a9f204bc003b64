#include "platform/ui/GumboLibrary.h"

#include <dlfcn.h>

#include <mutex>

namespace ui {

bool GumboLibrary::load(const char* soname, GumboLibrary* library, std::string* error) {
    void* handle = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* reason = ::dlerror();
        *error = std::string("gumbo cannot be loaded: ") + (reason ? reason : "not found");
        return false;
    }
#define LIRVANE_GUMBO_RESOLVE(name)                                                             \
    library->name = reinterpret_cast<decltype(library->name)>(::dlsym(handle, "gumbo_" #name)); \
    if (!library->name) {                                                                       \
        *error = std::string(soname) + " has no gumbo_" #name;                                  \
        ::dlclose(handle);                                                                      \
        return false;                                                                           \
    }
    LIRVANE_GUMBO_FUNCTIONS(LIRVANE_GUMBO_RESOLVE)
#undef LIRVANE_GUMBO_RESOLVE
    library->defaultOptions =
        static_cast<const GumboOptions*>(::dlsym(handle, "kGumboDefaultOptions"));
    if (!library->defaultOptions) {
        *error = std::string(soname) + " has no kGumboDefaultOptions";
        ::dlclose(handle);
        return false;
    }
    return true;
}

const GumboLibrary* GumboLibrary::get(std::string* error) {
    static std::once_flag once;
    static GumboLibrary library;
    static bool complete = false;
    static std::string failure;
    std::call_once(once, [] {
        // The run-time name of gumbo 0.10 and later.
        complete = load("libgumbo.so.1", &library, &failure);
    });
    if (!complete && error)
        *error = failure;
    return complete ? &library : nullptr;
}

}  // namespace ui

#include "platform/foundation/RuntimeLibrary.h"

#include <dlfcn.h>

namespace foundation {

bool RuntimeLibrary::open(const char* path, const char* what, std::string* error) {
    path_ = path;
    handle_ = ::dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (handle_)
        return true;
    const char* reason = ::dlerror();
    *error = std::string(what) + " cannot be loaded: " + (reason ? reason : "not found");
    return false;
}

void* RuntimeLibrary::address(const char* name, std::string* error) {
    void* found = handle_ ? ::dlsym(handle_, name) : nullptr;
    if (!found) {
        *error = path_ + " has no " + name;
        if (handle_)
            ::dlclose(handle_);
        handle_ = nullptr;
    }
    return found;
}

}  // namespace foundation

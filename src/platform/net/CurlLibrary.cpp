#include "platform/net/CurlLibrary.h"

#include <dlfcn.h>

#include <mutex>

namespace net {

const CurlLibrary* CurlLibrary::get(std::string* error) {
    static std::once_flag once;
    static CurlLibrary library;
    static bool complete = false;
    static std::string failure;
    std::call_once(once, [] {
        // The run-time name of libcurl 4 (the interface of every release since 7.16).
        void* handle = ::dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* reason = ::dlerror();
            failure = std::string("libcurl cannot be loaded: ") + (reason ? reason : "not found");
            return;
        }
#define LIRVANE_CURL_RESOLVE(name)                                                           \
    library.name = reinterpret_cast<decltype(library.name)>(::dlsym(handle, "curl_" #name)); \
    if (!library.name) {                                                                     \
        failure = "libcurl has no curl_" #name;                                              \
        return;                                                                              \
    }
        LIRVANE_CURL_FUNCTIONS(LIRVANE_CURL_RESOLVE)
#undef LIRVANE_CURL_RESOLVE
        if (library.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
            failure = "libcurl cannot be initialised";
            return;
        }
        complete = true;
    });
    if (!complete && error)
        *error = failure;
    return complete ? &library : nullptr;
}

}  // namespace net

#include "platform/net/CurlLibrary.h"

#include "platform/foundation/RuntimeLibrary.h"

namespace net {

const CurlLibrary* CurlLibrary::get(std::string* error) {
    return foundation::loadOnce<CurlLibrary>(
        [](CurlLibrary* library, std::string* failure) {
            foundation::RuntimeLibrary opened;
            // The run-time name of libcurl 4 (the interface of every release since 7.16).
            if (!opened.open("libcurl.so.4", "libcurl", failure))
                return false;
#define LIRVANE_CURL_RESOLVE(name)                              \
    if (!opened.resolve(library->name, "curl_" #name, failure)) \
        return false;
            LIRVANE_CURL_FUNCTIONS(LIRVANE_CURL_RESOLVE)
#undef LIRVANE_CURL_RESOLVE
            if (library->global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
                *failure = "libcurl cannot be initialised";
                return false;
            }
            return true;
        },
        error);
}

}  // namespace net

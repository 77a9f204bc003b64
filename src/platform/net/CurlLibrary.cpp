#include "platform/net/CurlLibrary.h"

#include <dlfcn.h>

#include <cstdint>

#include "platform/foundation/RuntimeLibrary.h"

namespace net {

namespace {

// OpenSSL's option of that name: no clean-up of its own at exit.
constexpr std::uint64_t kOpenSSLInitNoAtExit = 0x00080000;

// libcurl's TLS library, when it is OpenSSL, is first initialised here, on the network thread,
// and would then register a clean-up at exit after the network engine's own: at exit it would
// free its state before the engine has stopped that thread, or while the thread is still
// initialising it (a quit just after the first frame then hung or crashed). Initialised first
// without that clean-up, it stays whole until the process ends, whose end frees it anyway.
void keepTlsLibraryToTheEnd() {
    void* crypto = ::dlopen("libcrypto.so.3", RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
    if (!crypto)
        return;  // another TLS library, or none
    using Init = int (*)(std::uint64_t, const void*);
    if (auto init = reinterpret_cast<Init>(::dlsym(crypto, "OPENSSL_init_crypto")))
        init(kOpenSSLInitNoAtExit, nullptr);
    // Only the reference taken here: libcurl's keeps the library loaded.
    ::dlclose(crypto);
}

}  // namespace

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
            keepTlsLibraryToTheEnd();
            if (library->global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
                *failure = "libcurl cannot be initialised";
                return false;
            }
            return true;
        },
        error);
}

}  // namespace net

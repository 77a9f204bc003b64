#pragma once

#include <string>

#include <curl/curl.h>

namespace net {

// libcurl, opened by the network thread when it starts rather than linked: the program's start
// then neither loads nor relocates it and the twenty-odd libraries it brings (TLS, Kerberos,
// LDAP, SSH...), and a process that sends nothing never does.
//
// The members are libcurl's functions by their names without the "curl_" prefix, with its own
// types (CurlLibrary::get()->easy_setopt(...)).
#define LIRVANE_CURL_FUNCTIONS(X) \
    X(easy_cleanup)               \
    X(easy_getinfo)               \
    X(easy_init)                  \
    X(easy_reset)                 \
    X(easy_setopt)                \
    X(global_init)                \
    X(multi_add_handle)           \
    X(multi_cleanup)              \
    X(multi_info_read)            \
    X(multi_init)                 \
    X(multi_perform)              \
    X(multi_poll)                 \
    X(multi_remove_handle)        \
    X(multi_setopt)               \
    X(multi_wakeup)               \
    X(slist_append)               \
    X(slist_free_all)

struct CurlLibrary {
#define LIRVANE_CURL_MEMBER(name) decltype(&::curl_##name) name = nullptr;
    LIRVANE_CURL_FUNCTIONS(LIRVANE_CURL_MEMBER)
#undef LIRVANE_CURL_MEMBER

    // The library, opened and initialised on the first call (from any thread; later calls
    // only read); nullptr when it cannot be opened or lacks a function, with the reason in
    // `error`. It stays open to the end of the process.
    static const CurlLibrary* get(std::string* error = nullptr);
};

}  // namespace net

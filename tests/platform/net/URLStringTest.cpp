#include <dlfcn.h>

#include <random>
#include <string>
#include <vector>

#include <curl/curl.h>
#include <gtest/gtest.h>

#include "platform/net/URLString.h"

using net::URLString::origin;
using net::URLString::resolve;

namespace {

// libcurl's own reading of URL text, which the transfers use: what URLString gives must be
// what libcurl would make of the same text. Opened here as the program opens it, not linked.
class CurlURLs {
  public:
    CurlURLs() {
        void* handle = ::dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
        if (!handle)
            return;
        make_ = reinterpret_cast<decltype(make_)>(::dlsym(handle, "curl_url"));
        set_ = reinterpret_cast<decltype(set_)>(::dlsym(handle, "curl_url_set"));
        get_ = reinterpret_cast<decltype(get_)>(::dlsym(handle, "curl_url_get"));
        cleanup_ = reinterpret_cast<decltype(cleanup_)>(::dlsym(handle, "curl_url_cleanup"));
        free_ = reinterpret_cast<decltype(free_)>(::dlsym(handle, "curl_free"));
    }
    bool available() const { return make_ && set_ && get_ && cleanup_ && free_; }

    // `reference` set on a handle holding `base`, read back whole.
    std::optional<std::string> resolve(const std::string& base,
                                       const std::string& reference) const {
        // A fragment alone stays in the base document, which libcurl does not do by itself:
        // the base is read whole and the fragment put in place of its own.
        if (!reference.empty() && reference.front() == '#') {
            auto document = resolve(base, base.substr(0, base.find('#')));
            if (!document)
                return std::nullopt;
            return document->substr(0, document->find('#')) + reference;
        }
        CURLU* url = make_();
        const unsigned flags = CURLU_NON_SUPPORT_SCHEME | CURLU_PATH_AS_IS;
        std::optional<std::string> result;
        if (set_(url, CURLUPART_URL, base.c_str(), flags) == CURLUE_OK &&
            set_(url, CURLUPART_URL, reference.c_str(), flags) == CURLUE_OK)
            result = part(url, CURLUPART_URL, 0);
        cleanup_(url);
        return result;
    }

    // Scheme, host and port (the scheme's own when none is given), as origin() puts them.
    std::optional<std::string> origin(const std::string& text) const {
        CURLU* url = make_();
        std::optional<std::string> result;
        if (set_(url, CURLUPART_URL, text.c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK) {
            auto scheme = part(url, CURLUPART_SCHEME, 0);
            auto host = part(url, CURLUPART_HOST, 0);
            if (scheme && host) {
                std::string out = *scheme + "://";
                for (char c : *host)
                    out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                if (auto port = part(url, CURLUPART_PORT, CURLU_DEFAULT_PORT))
                    out += ":" + *port;
                result = out;
            }
        }
        cleanup_(url);
        return result;
    }

  private:
    std::optional<std::string> part(CURLU* url, CURLUPart which, unsigned flags) const {
        char* text = nullptr;
        if (get_(url, which, &text, flags) != CURLUE_OK || !text)
            return std::nullopt;
        std::string out = text;
        free_(text);
        return out;
    }

    decltype(&::curl_url) make_ = nullptr;
    decltype(&::curl_url_set) set_ = nullptr;
    decltype(&::curl_url_get) get_ = nullptr;
    decltype(&::curl_url_cleanup) cleanup_ = nullptr;
    decltype(&::curl_free) free_ = nullptr;
};

const CurlURLs& curlURLs() {
    static const CurlURLs instance;
    return instance;
}

std::string shown(const std::optional<std::string>& text) {
    return text ? "\"" + *text + "\"" : "nothing";
}

// URL text of the kinds the program meets (service bases and paths, redirect locations, the
// links of pages) and of the kinds a hostile page or server could send.
const char* const kBases[] = {
    "http://h/a/page",
    "http://h/a/page?q=1#old",
    "https://api.example.com/v1/",
    "https://api.example.com/v1",
    "https://api.example.com",
    "http://127.0.0.1:8080/api/",
    "http://h:8080/a/",
    "https://User:Pass@Example.COM:0443/a/b/c?x=1&y=2#frag",
    "http://h/a/b#f/g?x",
    "http://h/a?x=/b/c",
    "http://h?id=2",
    "http://[::1]:9000/x/y",
    "http://[0:0:0:0:0:0:0:1]/",
    "http://[fe80::1%25eth0]/a",
    "http://0x7f.1/a/",
    "http://%65xample.com/",
    "http:///h/three/slashes",
    "http:/h/one/slash",
    "HTTPS://H/",
    "file:///tmp/a/b",
    "imap://u;o:p@h/inbox",
    "unknown-scheme://h:1/x",
    "not a url",
    "http://h:99999/",
    "http://h:/empty/port",
    "http://u@/no/host",
    "mailto:someone@example.com",
};

const char* const kReferences[] = {
    "",
    "other",
    "./other",
    "../up",
    "../../../../above/the/root",
    ".",
    "..",
    "/root",
    "/root?q=a b",
    "//elsewhere/x",
    "//elsewhere",
    "?only=query",
    "?",
    "x?a b#c d",
    "a b/c",
    "\xc3\xa9t\xc3\xa9?\xc3\xa9",
    "users/show.json?id=12",
    "oauth/authenticate",
    "https://elsewhere/x",
    "https://elsewhere:443/x?",
    "HTTP://ELSEWHERE:0080/#",
    "http:relative-looking",
    "http:/one-slash",
    "ftp://files.example.com/pub",
    "javascript:void(0)",
    "mailto:a@b.c",
    "data:text/plain,hi",
    "file:///etc/passwd",
    "file://localhost/x",
    "file://elsewhere/x",
    "#x",
    "#",
    "http://h/a\tb",
    "http://h/a b",
    "http://a@b@c/",
    "http://[::1/",
    "http://[::ffff:1.2.3.4]/",
    "http://4294967295/",
    "http://256.1.1.1/",
    "http://1.2.3.4.5/",
    "http://ex%2fample/",
    "http://h%zz/",
};

}  // namespace

TEST(URLStringTest, ResolvesReferencesAgainstABase) {
    struct Case {
        const char* base;
        const char* reference;
        std::optional<std::string> expected;
    } cases[] = {
        {"http://h/a/page", "#x", "http://h/a/page#x"},
        {"http://h/a/page?q=1#old", "#new", "http://h/a/page?q=1#new"},
        {"http://h/a/page", "other", "http://h/a/other"},
        {"http://h/a/page", "/root", "http://h/root"},
        {"http://h/a/page", "https://elsewhere/x", "https://elsewhere/x"},
        {"http://h:8080/a/", "b?c=d", "http://h:8080/a/b?c=d"},
        {"not a url", "#x", std::nullopt},
        // As libcurl reads them: dot segments kept past the leading ones, spaces escaped
        // ("+" in the query), hosts and ports normalised, an empty query dropped.
        {"http://h/a/b/c", "../../x/./y", "http://h/x/./y"},
        {"http://h/a/b", "../../../../x", "http://h/x"},
        {"http://h/a/", "x y?p q", "http://h/a/x%20y?p+q"},
        {"http://h/", "\xc3\xa9", "http://h/%c3%a9"},
        {"http://h/", "http://0x7f.1:0080/x?", "http://127.0.0.1:80/x"},
        {"http://h/", "http://[0:0:0:0:0:0:0:1]/", "http://[::1]/"},
        {"http://h/a", "//other", "http://other/"},
        {"http://h", "?q", "http://h/?q"},
        {"http://h/", "http:x", std::nullopt},
        {"http://h/", "http://a b/", std::nullopt},
        {"http://h/", "mailto:a@b", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(resolve(c.base, c.reference), c.expected) << c.base << " + " << c.reference;
    }
}

TEST(URLStringTest, OriginsAreSchemeHostAndPort) {
    struct Case {
        const char* url;
        std::optional<std::string> expected;
    } cases[] = {
        {"https://Example.COM/a", "https://example.com:443"},
        {"http://h:0080/x", "http://h:80"},
        {"http://u:p@h:8080/", "http://h:8080"},
        {"unknown://h/x", "unknown://h"},
        {"http://[::1]:9/", "http://[::1]:9"},
        {"file:///tmp/x", std::nullopt},
        {"/relative", std::nullopt},
        {"http://h:65536/", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(origin(c.url), c.expected) << c.url;
}

// Every base and reference of the tables, and each as a URL of its own: the same text or the
// same refusal as libcurl.
TEST(URLStringTest, ReadsURLsAsLibcurlDoes) {
    const auto& curl = curlURLs();
    if (!curl.available())
        GTEST_SKIP() << "libcurl (libcurl4) is not installed";
    std::vector<std::string> urls(std::begin(kBases), std::end(kBases));
    urls.insert(urls.end(), std::begin(kReferences), std::end(kReferences));
    for (const auto& base : urls) {
        EXPECT_EQ(shown(origin(base)), shown(curl.origin(base))) << base;
        for (const auto& reference : urls) {
            EXPECT_EQ(shown(resolve(base, reference)), shown(curl.resolve(base, reference)))
                << base << " + " << reference;
        }
    }
}

// URLs put together from pieces of every part, some mangled: the same as libcurl.
TEST(URLStringTest, AgreesWithLibcurlOnMadeUpURLs) {
    const auto& curl = curlURLs();
    if (!curl.available())
        GTEST_SKIP() << "libcurl (libcurl4) is not installed";
    const std::vector<std::string> schemes = {"http",
                                              "https",
                                              "HTTPS",
                                              "ftp",
                                              "imap",
                                              "file",
                                              "mailto",
                                              "x-y",
                                              "1a",
                                              "",
                                              "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
                                              "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaab"};
    const std::vector<std::string> separators = {"://", "://", "://", ":", ":/", ":///", ":////"};
    const std::vector<std::string> logins = {"",    "",  "",       "u@",   "u:p@", ":p@",
                                             "u:@", "@", "u;o:p@", "a@b@", "%40@"};
    const std::vector<std::string> hosts = {"h",
                                            "Example.com",
                                            "127.1",
                                            "0x7f.1",
                                            "0177.0.0.1",
                                            "1.2.3.4.5",
                                            "256.1.1.1",
                                            "4294967296",
                                            "08.1.1.1",
                                            "1.",
                                            "[::1]",
                                            "[FE80::1]",
                                            "[::1",
                                            "[fe80::1%25eth0]",
                                            "[fe80::1%eth0]",
                                            "[::ffff:1.2.3.4]",
                                            "ex%41mple",
                                            "ex%2fmple",
                                            "h%00",
                                            "h%zz",
                                            "",
                                            "h!x",
                                            "b\xc3\xbcro",
                                            "localhost"};
    const std::vector<std::string> ports = {"",      "",       "",   ":",   ":80",
                                            ":0080", ":65536", ":x", ":443"};
    const std::vector<std::string> paths = {"",    "",     "/",         "/a",    "/a/b/", "/a/../b",
                                            "//a", "/a b", "/\xc3\xbc", "/c:/x", "c:/x"};
    const std::vector<std::string> queries = {"", "", "?", "?a=b", "?a b", "?a/b", "?#"};
    const std::vector<std::string> fragments = {"", "", "#", "#f", "#f/g", "#f?g", "#f g"};
    const std::vector<std::string> references = {
        "",        "x",           "./x",     "../x",      "../../../../x", ".",   "..",
        "/x",      "//h2/x",      "//",      "?q",        "x#f",           "x y", "\xc3\xbc",
        ":x",      "1x:y",        "http:x",  "http:///x", "./../x",        ".x",  "x/../y",
        "//h 2/x", "a b?c d#e f", "file:?q", "file:x",    "file:///"};
    const std::string mangling = ":/?#@[]%.\\ ;ax09-+&=\x01\x7f\xc3\t";
    std::mt19937 random(52);
    auto pick = [&](const std::vector<std::string>& from) { return from[random() % from.size()]; };
    auto mangled = [&](std::string text) {
        for (int n = static_cast<int>(random() % 8) - 4; n > 0; --n) {
            const std::size_t at = random() % (text.size() + 1);
            const char c = mangling[random() % mangling.size()];
            if (random() % 2 == 0 || at == text.size())
                text.insert(at, 1, c);
            else
                text[at] = c;
        }
        return text;
    };
    auto url = [&] {
        return mangled(pick(schemes) + pick(separators) + pick(logins) + pick(hosts) + pick(ports) +
                       pick(paths) + pick(queries) + pick(fragments));
    };
    int differences = 0;
    for (int i = 0; i < 20000 && differences < 10; ++i) {
        const std::string base = url();
        const std::string reference =
            random() % 3 == 0 ? url() : mangled(pick(references) + pick(queries));
        if (shown(resolve(base, reference)) != shown(curl.resolve(base, reference))) {
            ++differences;
            ADD_FAILURE() << base << " + " << reference << ": " << shown(resolve(base, reference))
                          << ", libcurl " << shown(curl.resolve(base, reference));
        }
        if (shown(origin(base)) != shown(curl.origin(base))) {
            ++differences;
            ADD_FAILURE() << "origin of " << base << ": " << shown(origin(base)) << ", libcurl "
                          << shown(curl.origin(base));
        }
    }
}

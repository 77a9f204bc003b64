#include <gtest/gtest.h>

#include "platform/net/URLString.h"

using net::URLString::resolve;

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
    };
    for (const auto& c : cases) {
        EXPECT_EQ(resolve(c.base, c.reference), c.expected) << c.base << " + " << c.reference;
    }
}

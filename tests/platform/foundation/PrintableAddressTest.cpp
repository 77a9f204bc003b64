#include <string>

#include <gtest/gtest.h>

#include "platform/foundation/PrintableAddress.h"

using foundation::printableAddress;

// What a printed line shows of an address: where it leads and the names of its parameters,
// never a value, whatever the parameter's name.
TEST(PrintableAddressTest, ShowsWhereAnAddressLeadsAndNoValue) {
    struct Case {
        const char* address;
        const char* printed;
    } cases[] = {
        // The browser's answers to the outside networks' sign-ins.
        {"fblirvanelocal://authorize/#access_token=0123456789abcdef&expires_in=5183999&state=f00d",
         "fblirvanelocal://authorize/#access_token=\u2026&expires_in=\u2026&state=\u2026"},
        {"https://site.example/twitteroauth?oauth_token=tok&oauth_verifier=ver",
         "https://site.example/twitteroauth?oauth_token=\u2026&oauth_verifier=\u2026"},
        {"http://127.0.0.1:5/twitter/oauth/access_token?oauth_token_secret=s&code=1&password=p",
         "http://127.0.0.1:5/twitter/oauth/access_token?oauth_token_secret=\u2026&code=\u2026&"
         "password=\u2026"},
        {"fbapp://authorize/?error=access_denied#state=s",
         "fbapp://authorize/?error=\u2026#state=\u2026"},
        // The names of the routes a path goes through, never a value in it: a mail link's
        // one-time token, an identifier, a code; letters and "_-." only (at most 32), or a
        // version, are a route's name.
        {"lirvane://maillink/0123456789abcdef0123456789abcdef?id=1&targetId=2&productId=2-q&"
         "expire=0",
         "lirvane://maillink/\u2026?id=\u2026&targetId=\u2026&productId=\u2026&expire=\u2026"},
        {"lirvane://donwloadtracking/77", "lirvane://donwloadtracking/\u2026"},
        {"http://127.0.0.1:5/likes/get/v1/5ec7e7/12/0",
         "http://127.0.0.1:5/likes/get/v1/\u2026/\u2026/\u2026"},
        {"http://h/1.1/account/verify_credentials.json?x=1",
         "http://h/\u2026/account/verify_credentials.json?x=\u2026"},
        {"http://h/likes/get/v1r/v1234/v12345", "http://h/likes/get/v1r/v1234/\u2026"},
        {"lirvane://x/abcdefghijklmnopqrstuvwxyzABCDEF/abcdefghijklmnopqrstuvwxyzABCDEFG",
         "lirvane://x/abcdefghijklmnopqrstuvwxyzABCDEF/\u2026"},
        {"lirvane://x/a%20b//c/", "lirvane://x/\u2026//c/"},
        {"/ridds/getEmail/v1/0f1e2d/c0de42", "/ridds/getEmail/v1/\u2026/\u2026"},
        {"lirvane:secret", "\u2026"},
        // Nothing to hide.
        {"fblirvanelocal://authorize/", "fblirvanelocal://authorize/"},
        {"--bogus", "--bogus"},
        {"", ""},
        // A piece without a plain name is a value; empty pieces are dropped.
        {"lirvane://x/a?secretvalue", "lirvane://x/a?\u2026"},
        {"lirvane://x/a?=v&&b=", "lirvane://x/a?\u2026&b=\u2026"},
        {"lirvane://x/a?na%20me=v", "lirvane://x/a?\u2026"},
        {"lirvane://x/a?", "lirvane://x/a?"},
        {"lirvane://x/a#", "lirvane://x/a#"},
        {"lirvane://x/a#top", "lirvane://x/a#\u2026"},
        {"lirvane://x/a?b=1;c=2", "lirvane://x/a?b=\u2026&c=\u2026"},
        // A name at the longest printed (64) and one past it.
        {"x://h?aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa=1",
         "x://h?aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa=\u2026"},
        {"x://h?aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa=1",
         "x://h?\u2026"},
        // The user and password before the host.
        {"https://me:pass@host.example/p?q=1", "https://host.example/p?q=\u2026"},
        {"https://token@host.example", "https://host.example"},
        // An address cannot forge a line of its own.
        {"lirvane://x/a\nlirvane: forged", "lirvane://x/\u2026"},
        {"lirvane://x/\x1b[2J", "lirvane://x/\u2026"},
        {"lirvane://x\nlirvane: forged/a", "lirvane://x?lirvane: forged/a"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(printableAddress(c.address), c.printed) << c.address;
}

TEST(PrintableAddressTest, AVeryLongPathIsCut) {
    const std::string longest(256, 'p');
    EXPECT_EQ(printableAddress("lirvane://" + longest), "lirvane://" + longest);
    EXPECT_EQ(printableAddress("lirvane://" + longest + "q?a=1"),
              "lirvane://" + longest + "\u2026?a=\u2026");
}

/*
 * Checks OAuth 1.0 request signing against published examples with known results, then checks the
 * smaller steps with tables of their own. Signing builds on percent-encoding, address
 * normalisation and form decoding, so a failing table helps to find the cause of a wrong
 * signature. The nonce and timestamp are passed in by the caller, which makes the signed header
 * repeatable.
 */
#include <gtest/gtest.h>

#include "platform/kits/OAuth1.h"

using kits::OAuth1;

namespace {

// RFC 5849 §3.4.1.1: the example request and its signature base string.
TEST(OAuth1Test, BaseStringOfThePublishedExample) {
    // The oauth_signature entry is there to show that it is left out of the base string, since a
    // signature cannot cover itself.
    const OAuth1::Parameters oauth = {
        {"oauth_consumer_key", "9djdj82h48djs9d2"},
        {"oauth_token", "kkg2d1bg8f75shh5"},
        {"oauth_signature_method", "HMAC-SHA1"},
        {"oauth_timestamp", "137131201"},
        {"oauth_nonce", "7d8f3e4a"},
        {"oauth_signature", "ignored"},
    };
    // Query, body and oauth parameters are merged, encoded and sorted by name, then by value: a3
    // from the body ("2 q") comes before a3 from the query ("a"). Encoded names decide the order,
    // so c%40 precedes c2 although '@' itself sorts after '2'. The joined list is encoded once
    // more, turning a space into %20 and then %2520.
    const std::string base = OAuth1::signatureBaseString(
        "POST", "http://example.com/request?b5=%3D%253D&a3=a&c%40=&a2=r%20b",
        OAuth1::parseFormEncoded("c2&a3=2+q"), oauth);
    EXPECT_EQ(base,
              "POST&http%3A%2F%2Fexample.com%2Frequest&a2%3Dr%2520b%26a3%3D2%2520q"
              "%26a3%3Da%26b5%3D%253D%25253D%26c%2540%3D%26c2%3D%26oauth_consumer_"
              "key%3D9djdj82h48djs9d2%26oauth_nonce%3D7d8f3e4a%26oauth_signature_m"
              "ethod%3DHMAC-SHA1%26oauth_timestamp%3D137131201%26oauth_token%3Dkkk"
              "9d7dh3k39sjv7");
}

// The signing walkthrough published with the Twitter API documentation.
TEST(OAuth1Test, SignatureAndHeaderOfThePublishedWalkthrough) {
    const OAuth1::Credentials credentials{"xvz1evFS4wEEPTGEFPHBog",
                                          "kAcSOqF21Fu85e7zjz7ZN2U4ZRhfV3WpwPAoE3Z7kBw",
                                          "379629081-TrCcUDmFiGpMDrEGElAFRpVFFO2IwXVlP3tqZFKd",
                                          "LswwdoUaIvS8ltyTt5jkRh4J50vUPVVHtR2YPi5kE"};
    const OAuth1::Parameters body = {
        {"status", "Hello Ladies + Gentlemen, a signed OAuth request!"}};
    const std::string url =
        "https://api.twitter.com/1.1/statuses/update.json?include_entities=true";
    // The query and body parameters are signed but do not appear in the header, which carries only
    // the oauth_ ones.
    const std::string header = OAuth1::authorize(
        "POST", url, body, credentials, "kYotEXT2O6HLytqSBjZhhP0tQBN6hTwwHzWo9WJ6va", "1318622958");
    EXPECT_EQ(header,
              "OAuth oauth_consumer_key=\"xvz1evFS4wEEPTGEFPHBog\", "
              "oauth_nonce=\"kYotEXT2O6HLytqSBjZhhP0tQBN6hTwwHzWo9WJ6va\", "
              "oauth_signature=\"hCtSmYh%2BiHYCEqBWrE7C7hYmtUk%3D\", "
              "oauth_signature_method=\"HMAC-SHA1\", oauth_timestamp=\"1318622958\", "
              "oauth_token=\"379629081-TrCcUDmFiGpMDrEGElAFRpVFFO2IwXVlP3tqZFKd\", "
              "oauth_version=\"1.0\"");
}

// Only letters, digits and "-._~" stay as they are. Other text is encoded byte by byte from its
// UTF-8 form, so "é" gives two escapes and "☃" three.
TEST(OAuth1Test, PercentEncodingTable) {
    const std::pair<const char*, const char*> cases[] = {
        {"abcABC123-._~", "abcABC123-._~"},
        {" ", "%20"},
        {"+", "%2B"},
        {"!*'()", "%21%2A%27%28%29"},
        {"é", "%C3%A9"},
        {"☃", "%E2%98%83"},
        {"a&b=c", "a%26b%3Dc"},
    };
    for (const auto& [in, out] : cases) {
        EXPECT_EQ(OAuth1::percentEncode(in), out) << in;
    }
}

// Scheme and host become lower case while the path keeps its case. A port is dropped only when it
// is the scheme's default, an empty path becomes "/", and query and fragment are cut off.
TEST(OAuth1Test, BaseStringURITable) {
    const std::pair<const char*, const char*> cases[] = {
        {"HTTP://EXAMPLE.COM:80/r%20v/X?id=123", "http://example.com/r%20v/X"},
        {"https://www.example.net:8080/?q=1", "https://www.example.net:8080/"},
        {"https://example.com:443", "https://example.com/"},
        {"http://example.com/a#frag", "http://example.com/a"},
    };
    for (const auto& [in, out] : cases) {
        EXPECT_EQ(OAuth1::baseStringURI(in), out) << in;
    }
}

// The empty piece between "&&" gives no parameter. Plus signs turn into spaces before escapes are
// decoded, so "1+2%2B3" becomes "1 2+3" and keeps its escaped plus.
TEST(OAuth1Test, FormDecodingKeepsBrokenEscapes) {
    const auto params = OAuth1::parseFormEncoded("a=%zz&b=%4&&c=1+2%2B3");
    ASSERT_EQ(params.size(), 3u);
    EXPECT_EQ(params[0].second, "%zz");
    EXPECT_EQ(params[1].second, "%4");
    EXPECT_EQ(params[2].second, "1 2+3");
}

TEST(OAuth1Test, HeaderWithRealm) {
    EXPECT_EQ(OAuth1::authorizationHeader({{"oauth_token", "a b"}}, "Example"),
              "OAuth realm=\"Example\", oauth_token=\"a%20b\"");
}

}  // namespace

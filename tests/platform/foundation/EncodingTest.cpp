/*
 * Checks the text encoders against fixed expected strings, then the identifier generator against a
 * pattern. Percent encoding is tried in its strict form, which escapes address punctuation, and in
 * its whole-address form, which leaves that punctuation in place. Decoding is checked on its own
 * and as the inverse of the strict form.
 */
#include <optional>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "platform/foundation/Hex.h"
#include "platform/foundation/PercentEncoding.h"
#include "platform/foundation/Regex.h"
#include "platform/foundation/Uuid.h"

using namespace foundation;

TEST(PercentEncodingTest, ComponentEncodingEscapesTheReservedSet) {
    EXPECT_EQ(percentEncoding::urlEncoded("a &=/\xC3\xA9"), "a%20%26%3D%2F%C3%A9");
    EXPECT_EQ(percentEncoding::urlEncoded("!*'();:@&=+$,/?%#[]"),
              "%21%2A%27%28%29%3B%3A%40%26%3D%2B%24%2C%2F%3F%25%23%5B%5D");
    EXPECT_EQ(percentEncoding::urlEncoded("#カメラ"), "%23%E3%82%AB%E3%83%A1%E3%83%A9");
    // Only letters, digits and "-._~" survive.
    std::string kept;
    // Collects the ASCII characters that come back unchanged, in code order, so the expected text
    // must be sorted the same way: "-" and "." before the digits, "_" between the two cases, "~"
    // last.
    for (int c = 1; c < 128; ++c) {
        std::string one(1, static_cast<char>(c));
        if (percentEncoding::urlEncoded(one) == one)
            kept += one;
    }
    EXPECT_EQ(kept, "-.0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz~");
    EXPECT_EQ(percentEncoding::urlEncoded(""), "");
}

TEST(PercentEncodingTest, WholeAddressEscapesOnlyIllegalCharacters) {
    EXPECT_EQ(percentEncoding::legalURLEscaped("http://example.com/a b?q=日&x=1#top"),
              "http://example.com/a%20b?q=%E6%97%A5&x=1#top");
    EXPECT_EQ(percentEncoding::legalURLEscaped("100%\"<>\\^`{|}[]"),
              "100%25%22%3C%3E%5C%5E%60%7B%7C%7D%5B%5D");
}

TEST(PercentEncodingTest, Decoding) {
    // An empty text decodes to an empty string, while malformed input gives no value, so callers
    // can tell the two apart.
    struct Case {
        const char* text;
        std::optional<std::string> expected;
    } cases[] = {
        {"a%20%26%3D%2F%C3%A9", "a &=/\xC3\xA9"},
        {"a+b", "a+b"},       // "+" stays "+"
        {"%e3%82%ab", "カ"},  // lower-case hex is read too
        {"plain", "plain"},
        {"", ""},
        {"%", std::nullopt},
        {"%2", std::nullopt},
        {"%zz", std::nullopt},
        {"100%", std::nullopt},
        {"%C3", std::nullopt},  // not UTF-8
        {"%FF%FE", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(percentEncoding::decoded(c.text), c.expected) << c.text;
    std::string round = "#タグ &=?/";
    EXPECT_EQ(percentEncoding::decoded(percentEncoding::urlEncoded(round)), round);
}

TEST(HexTest, LowerAndUpper) {
    // The length is given because the first byte is zero; without it the string would end before
    // its first byte.
    const std::string bytes("\x00\x0a\xff\x7f", 4);
    EXPECT_EQ(hex::lower(bytes), "000aff7f");
    EXPECT_EQ(hex::upper(bytes), "000AFF7F");
    EXPECT_EQ(hex::lower(std::vector<uint8_t>{}), "");
}

TEST(UuidTest, UpperCaseCanonicalFormAndUnique) {
    // The fixed "4" and the [89AB] are the version and variant marks of a random UUID.
    auto shape = Regex::make("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}");
    std::set<std::string> seen;
    for (int i = 0; i < 100; ++i) {
        std::string id = uuidString();
        EXPECT_TRUE(shape->matchesWhole(id)) << id;
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 100u);
}

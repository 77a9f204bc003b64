/*
 * Checks two ways of writing Base64 and four ways of reading it, against fixed strings or by a
 * round trip. The standard decoder demands exact padding and the standard alphabet, the URL-safe
 * one takes its own alphabet with the padding present or left off, and the lenient and MIME ones
 * skip whitespace. The first three return an optional that is empty on bad input, while decodeMIME
 * returns plain bytes and has no failure to report.
 */
#include <gtest/gtest.h>

#include "platform/security/Base64.h"

using security::Base64;
using security::Bytes;

namespace {

// Copies by iterator range, so zero bytes stay in the string instead of ending it.
std::string text(const Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace

TEST(Base64Test, RFC4648Vectors) {
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
    };
    for (auto [plain, encoded] : cases) {
        SCOPED_TRACE(plain);
        EXPECT_EQ(Base64::encode(plain), encoded);
        auto decoded = Base64::decode(encoded);
        // A failed decode ends the test here, before an empty optional is dereferenced below.
        ASSERT_TRUE(decoded);
        EXPECT_EQ(text(*decoded), plain);
    }
}

TEST(Base64Test, NoLineBreaksInLongOutput) {
    std::string plain(200, 'x');
    auto encoded = Base64::encode(plain);
    // 200 bytes are 66 groups of three with two bytes over: 66 * 4 + 4 = 268 characters, padding
    // included.
    EXPECT_EQ(encoded.size(), 268u);
    EXPECT_EQ(encoded.find('\n'), std::string::npos);
    EXPECT_EQ(text(*Base64::decode(encoded)), plain);
}

TEST(Base64Test, URLSafeSwapsTheTwoSymbolsAndKeepsPadding) {
    // The bits 11111011 11111111 split into 62, 63 and 60, which are +, / and 8; the third group
    // is filled up with two zero bits.
    Bytes bytes = {0xfb, 0xff};
    EXPECT_EQ(Base64::encode(bytes), "+/8=");
    EXPECT_EQ(Base64::encodeURLSafe(bytes), "-_8=");
    Bytes three = {0xfb, 0xef, 0xbe};
    EXPECT_EQ(Base64::encode(three), "++++");
    EXPECT_EQ(Base64::encodeURLSafe(three), "----");
    EXPECT_EQ(Base64::decodeURLSafe("-_8="), bytes);
    EXPECT_EQ(Base64::decodeURLSafe("-_8"), bytes);
    EXPECT_EQ(Base64::decodeURLSafe("----"), three);
}

TEST(Base64Test, AllByteValuesRoundTrip) {
    Bytes bytes(256);
    for (int i = 0; i < 256; ++i)
        bytes[i] = std::uint8_t(i);
    // Lengths on both sides of a multiple of three: 255 ends on a full group, 256 leaves one byte
    // over and needs two padding characters.
    for (std::size_t length : {0u, 1u, 2u, 3u, 255u, 256u}) {
        Bytes part(bytes.begin(), bytes.begin() + length);
        EXPECT_EQ(Base64::decode(Base64::encode(part)), part) << length;
        EXPECT_EQ(Base64::decodeURLSafe(Base64::encodeURLSafe(part)), part) << length;
    }
}

TEST(Base64Test, InvalidInputIsRejected) {
    const char* invalid[] = {
        "Zg",         // missing padding
        "Zg=",        // short padding
        "Zg===",      // too much padding
        "Z===",       // one character cannot carry a byte
        "Zm9\nYmFy",  // line break
        "Zm9 YmFy",   // space
        "Zm=v",       // padding inside
        "Zm9v-_8=",   // URL-safe symbols in the standard form
        "Zm9v*A==",   // stray character
        "=",
    };
    for (const char* text : invalid) {
        EXPECT_FALSE(Base64::decode(text)) << text;
    }
    // The URL-safe reader is strict too: padding may be absent, as in "-_8" above, but not cut
    // short, as in "Zg=".
    EXPECT_FALSE(Base64::decodeURLSafe("+/8="));
    EXPECT_FALSE(Base64::decodeURLSafe("Z"));
    EXPECT_FALSE(Base64::decodeURLSafe("Zg="));
    EXPECT_FALSE(Base64::decodeURLSafe("Zm9v YmFy"));
}

TEST(Base64Test, NonAsciiTextRoundTrips) {
    std::string plain = "写真 #ハッシュ";
    EXPECT_EQ(text(*Base64::decode(Base64::encode(plain))), plain);
}

TEST(Base64Test, DataURLPayloadsAreReadLeniently) {
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"aGk=", "hi"},          {"aGk", "hi"},        // padding left off
        {" a G\r\nk\t= ", "hi"},                       // whitespace anywhere
        {"-_8", "\xfb\xff"},                           // the URL-safe alphabet too
        {"+/8=", "\xfb\xff"},    {"a", std::nullopt},  // a lone final character
        {"aGk=x", std::nullopt},                       // data after the padding
        {"aG===", std::nullopt},                       // more than two "="
        {"a$b=", std::nullopt},                        // a stray character
    };
    for (const auto& [payload, expected] : cases) {
        auto decoded = Base64::decodeLenient(payload);
        EXPECT_EQ(decoded ? std::optional<std::string>(text(*decoded)) : std::nullopt, expected)
            << payload;
    }
}

TEST(Base64Test, MIMEBodiesSkipFoldingAndStopAtThePadding) {
    EXPECT_EQ(text(Base64::decodeMIME("Zm9v\r\n YmFy")), "foobar");
    EXPECT_EQ(text(Base64::decodeMIME("Zm8=Zm9v")), "fo");
    EXPECT_EQ(text(Base64::decodeMIME("Zm*9v")), "foo");  // a character outside the alphabet
    EXPECT_TRUE(Base64::decodeMIME("").empty());
}

/*
 * Pins down the text helpers of the app: URL escaping and query parsing, tests for missing or
 * blank values, hashing of phone digits, counting of visible characters, email checks, names and
 * one-line text sizes. Nearly all are plain calls compared with literal results, where a missing
 * optional, a null pointer or an empty object stands for input that can't be used. The tests that
 * depend on system version or name order write the shared configuration first and run in the
 * sandbox fixture, while the others need no set-up.
 */
#include <gtest/gtest.h>

#include "app/support/InputValidateHelper.h"
#include "app/support/NSDictionary+LRVUtilities.h"
#include "app/support/NSDictionary+model.h"
#include "app/support/NSString+LRVUtilities.h"
#include "app/support/NSString+validation.h"
#include "app/support/NSURL+LRVUtilities.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Text.h"
#include "platform/graphics/Font.h"
#include "support/TestFixture.h"

namespace {

// Two code points of four bytes each that show as a single flag, so bytes, code points and visible
// characters all give different counts.
const std::string kFlag = "\xF0\x9F\x87\xAF\xF0\x9F\x87\xB5";  // regional indicators J, P
const std::string kGrinning = "\xF0\x9F\x98\x80";              // U+1F600
const std::string kKeycap = "1\xE2\x83\xA3";                   // 1 U+20E3
const std::string kKeycapVS = "1\xEF\xB8\x8F\xE2\x83\xA3";     // 1 U+FE0F U+20E3

TEST(URLEncodingTest, EscapesReservedAndNonAsciiAndDecodesBack) {
    std::string text = "a b&c=d/e\xC3\xA9";
    std::string encoded = LRVUtilities::URLEncodedString(text);
    // A space becomes %20 and the two UTF-8 bytes of the accented letter are escaped one by one,
    // with upper-case hex digits.
    EXPECT_EQ(encoded, "a%20b%26c%3Dd%2Fe%C3%A9");
    EXPECT_EQ(LRVUtilities::URLDecodedString(encoded), text);
    EXPECT_EQ(LRVUtilities::URLEncodedString("!*'();:@&=+$,/?%#[]-._~"),
              "%21%2A%27%28%29%3B%3A%40%26%3D%2B%24%2C%2F%3F%25%23%5B%5D-._~");
    // A plus stays a plus on decoding, which fits an encoder that writes a space as %20 and a real
    // plus as %2B.
    EXPECT_EQ(LRVUtilities::URLDecodedString("a+b"), "a+b");
    // Decoding fails as a whole in two ways: digits that aren't hexadecimal, and bytes such as FF
    // that don't form valid UTF-8.
    EXPECT_FALSE(LRVUtilities::URLDecodedString("%zz"));
    EXPECT_FALSE(LRVUtilities::URLDecodedString("%FF"));
}

TEST(QueryValuesTest, PairsSplitDecodedAndLaterNamesWin) {
    auto url = foundation::URL::parse("https://h/p?a=1&b=&c&a=2&d=x=y&e%20f=%C3%A9");
    ASSERT_TRUE(url);
    Json values = LRVUtilities::queryValues(*url);
    // The second a replaces the first, "b=" is kept as an empty text, c has no equals sign and is
    // dropped, and "d=x=y" keeps just the part between its first two equals signs.
    EXPECT_EQ(values, (Json{{"a", "2"}, {"b", ""}, {"d", "x"}, {"e f", "\xC3\xA9"}}));
}

TEST(QueryValuesTest, UndecodableValueRemovesEarlierOneAndNoQueryIsEmpty) {
    auto url = foundation::URL::parse("https://h/p?a=1&a=%FF&b=%FF&%FF=3");
    ASSERT_TRUE(url);
    // The bad second value of a also takes away the good 1 stored before it; b never gets a value,
    // and a name that can't be decoded is skipped.
    EXPECT_EQ(LRVUtilities::queryValues(*url), Json::object());
    EXPECT_EQ(LRVUtilities::queryValues(*foundation::URL::parse("https://h/p")), Json::object());
}

TEST(URLParametersStringTest, EncodesKeysAndValueDescriptions) {
    EXPECT_EQ(LRVUtilities::URLParametersString(Json{{"q", 5}}), "q=5");
    EXPECT_EQ(LRVUtilities::URLParametersString(Json{{"a b", "c&d"}, {"z", 1.5}}),
              "a%20b=c%26d&z=1.5");
}

TEST(URLFromStringOrNilTest, TrimsAndRefuses) {
    auto url = LRVUtilities::URLFromStringOrNil(Json("  https://example.com/x \n"));
    ASSERT_TRUE(url);
    EXPECT_EQ(url->absoluteString(), "https://example.com/x");
    EXPECT_FALSE(LRVUtilities::URLFromStringOrNil(Json(5)));
    EXPECT_FALSE(LRVUtilities::URLFromStringOrNil(Json("   ")));
    EXPECT_FALSE(LRVUtilities::URLFromStringOrNil(std::optional<std::string>()));
    // Trimming deals with the ends only, so spaces inside the text still make it unusable.
    EXPECT_FALSE(LRVUtilities::URLFromStringOrNil("not a url with spaces"));
    EXPECT_TRUE(LRVUtilities::isDataURL(*foundation::URL::parse("data:,hi")));
    // The scheme is compared case-sensitively, so upper-case DATA doesn't count.
    EXPECT_FALSE(LRVUtilities::isDataURL(*foundation::URL::parse("DATA:,hi")));
    EXPECT_TRUE(
        LRVUtilities::isAssetsLibraryURL(*foundation::URL::parse("assets-library://asset/a.JPG")));
}

TEST(NullStringTest, Table) {
    EXPECT_TRUE(LRVUtilities::isNullString(Json()));
    // Any JSON value that isn't a string counts as null here, whereas a string of blanks does not.
    EXPECT_TRUE(LRVUtilities::isNullString(Json(3)));
    EXPECT_TRUE(LRVUtilities::isNullString(Json("")));
    EXPECT_FALSE(LRVUtilities::isNullString(Json("   ")));
    EXPECT_TRUE(LRVUtilities::isNullString(std::optional<std::string>()));
    EXPECT_EQ(LRVUtilities::nonEmptyTrimmedStringOrNil(Json("   ")), std::nullopt);
    EXPECT_EQ(LRVUtilities::nonEmptyTrimmedStringOrNil(Json(" a\n")), "a");
    EXPECT_EQ(LRVUtilities::nonEmptyTrimmedStringOrNil(Json(1)), std::nullopt);
    // Blankness is judged on the trimmed text, but the text comes back untrimmed: " a " keeps its
    // spaces while " \n" gives nothing.
    EXPECT_EQ(LRVUtilities::nonEmptyStringOrNil(Json(" a ")), " a ");
    EXPECT_EQ(LRVUtilities::nonEmptyStringOrNil(Json(" \n")), std::nullopt);
    EXPECT_EQ(LRVUtilities::nonNullString(Json(7)), "");
    EXPECT_EQ(LRVUtilities::nonNullString(Json("x")), "x");
    // Two missing strings count as equal; one missing and one present do not.
    EXPECT_TRUE(LRVUtilities::isString(std::nullopt, std::nullopt));
    EXPECT_FALSE(LRVUtilities::isString(std::nullopt, std::string("a")));
    EXPECT_FALSE(LRVUtilities::isString(std::string("a"), std::nullopt));
    EXPECT_TRUE(LRVUtilities::isString(std::string("a"), std::string("a")));
}

TEST(SHA256HashTest, HashesOnlyTheDigits) {
    EXPECT_EQ(LRVUtilities::SHA256Hash("+81 (03) 1234-5678"),
              LRVUtilities::SHA256Hash("810312345678"));
    EXPECT_EQ(LRVUtilities::SHA256Hash("031-234 5678"),
              "03f19e1dad737c9a2d228fc5fba499253e79816bf4b66f64e067845bb12efeaf");
    // Without digits there is no hash at all, rather than the hash of an empty text.
    EXPECT_EQ(LRVUtilities::SHA256Hash("no digits"), std::nullopt);
    // Full-width digits count as their ASCII digits.
    EXPECT_EQ(LRVUtilities::SHA256Hash("\xEF\xBC\x90\xEF\xBC\x93"
                                       "12345678"),
              LRVUtilities::SHA256Hash("0312345678"));
}

class OSVersionTest : public testsupport::Fixture {};

TEST_F(OSVersionTest, SixDecimalsOfTheSingleOfTheSystemVersion) {
    foundation::Config::shared().set("device.systemVersion", "8.1");
    EXPECT_EQ(LRVUtilities::applicationOSVersionString(), "iOS8.100000");
    // The number ends at the second dot, so 7.0.4 reads as 7.0 and prints as 7.000000.
    foundation::Config::shared().set("device.systemVersion", "7.0.4");
    EXPECT_EQ(LRVUtilities::applicationOSVersionString(), "iOS7.000000");
}

TEST(RandomUUIDTest, UpperCaseCanonicalForm) {
    std::string a = LRVUtilities::randomUUIDString();
    // 32 hexadecimal digits and 4 hyphens.
    EXPECT_EQ(a.size(), 36u);
    EXPECT_EQ(a, foundation::text::uppercased(a));
    EXPECT_NE(a, LRVUtilities::randomUUIDString());
}

struct CountCase {
    std::string text;
    int count;
};

TEST(CharacterCountTest, Table) {
    // The rows count what a reader sees: a pair of regional indicators is one, and so is a digit
    // with U+20E3 right behind it. With U+FE0F between those two the count is 2. In the last row
    // the four indicators in a run pair up as two flags, giving 1 + 1 + 2 = 4.
    const CountCase cases[] = {
        {"abc", 3},
        {kGrinning, 1},
        {kFlag, 1},
        {kKeycap, 1},
        {kKeycapVS, 2},
        {kFlag + "a", 2},
        {"\xE6\x97\xA5\xE6\x9C\xAC", 2},
        {"", 0},
        // A flag cut short at the end of the text counts as one character.
        {"\xF0\x9F\x87\xAF", 1},
        {"a" + kGrinning + kFlag + kFlag, 4},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(validation::numberOfEmoji(c.text), c.count) << c.text;
        EXPECT_EQ(InputValidateHelper::countStrWithEmoji(c.text), c.count) << c.text;
    }
    EXPECT_EQ(InputValidateHelper::countStrWithEmoji(std::nullopt), 0);
    // The limit is inclusive: a flag and one letter make 2 and pass, a second letter makes 3 and
    // fails.
    EXPECT_TRUE(validation::checkNumberOfCharactersCount(kFlag + "a", 2));
    EXPECT_FALSE(validation::checkNumberOfCharactersCount(kFlag + "ab", 2));
}

TEST(TrimWhitespaceTest, KeepsLineEnds) {
    EXPECT_EQ(validation::stringByTrimmingWhitespaceCharacter(" \ta b\t "), "a b");
    // A line end isn't trimmed and also shields the spaces behind it, so this text comes back
    // whole.
    EXPECT_EQ(validation::stringByTrimmingWhitespaceCharacter("\n a \n"), "\n a \n");
}

TEST(EmailValidationTest, Table) {
    // The last part of the domain must have 2 to 6 letters: co and museum pass, c and abcdefg
    // don't. Nothing is trimmed first, so a leading space is enough to refuse an address.
    const std::pair<std::string, bool> cases[] = {
        {"first.last+tag@example.co", true},
        {"a_b%c-d@mail.example.museum", true},
        {"x@example.c", false},
        {"x@example.abcdefg", false},
        {"example.com", false},
        {"x@@example.com", false},
        {"j\xC3\xBCrgen@example.com", false},
        {"x@ex\xC3\xA4mple.com", false},
        {"", false},
        {" x@example.com", false},
    };
    for (const auto& [address, valid] : cases)
        EXPECT_EQ(validation::validationOfEmail(address), valid) << address;
}

TEST(ModelObjectForKeyTest, NullToNil) {
    Json d{{"n", nullptr}, {"v", 1}};
    // The flag decides what a stored JSON null becomes: a null pointer when true, a pointer to the
    // null value when false. An absent key gives a null pointer even when it is false.
    EXPECT_EQ(model::objectForKey(d, "n", true), nullptr);
    ASSERT_NE(model::objectForKey(d, "n", false), nullptr);
    EXPECT_TRUE(model::objectForKey(d, "n", false)->is_null());
    EXPECT_EQ(*model::objectForKey(d, "v", true), 1);
    EXPECT_EQ(model::objectForKey(d, "absent", false), nullptr);
    EXPECT_EQ(model::objectForKey(Json::array(), "v", true), nullptr);
}

}  // namespace

#include "app/support/HTTPClient+LRVUtilities.h"
#include "platform/net/HTTPClient.h"

namespace {

TEST(HTTPClientUtilitiesTest, OneClientPerBaseURLText) {
    auto a = LRVUtilities::clientForBaseURLString("https://a.example/api");
    EXPECT_EQ(a, LRVUtilities::clientForBaseURLString("https://a.example/api"));
    EXPECT_NE(a, LRVUtilities::clientForBaseURLString("https://b.example/api"));
    // The closing slash is added to the base, so that a relative path resolves below api instead
    // of replacing it.
    EXPECT_EQ(a->baseURL(), "https://a.example/api/");
}

}  // namespace

namespace {

class FullNameTest : public testsupport::Fixture {};

TEST_F(FullNameTest, OrderFollowsTheAddressBook) {
    foundation::Config::shared().set("contacts.sortOrdering", "lastName");
    EXPECT_EQ(LRVUtilities::fullNameWithLastName(std::string("Yamada"), std::string("Taro")),
              "Yamada Taro");
    // The order is read afresh on each call, and the arguments stay last name first whichever
    // order is set.
    foundation::Config::shared().set("contacts.sortOrdering", "firstName");
    EXPECT_EQ(LRVUtilities::fullNameWithLastName(std::string("Yamada"), std::string("Taro")),
              "Taro Yamada");
}

}  // namespace

TEST(StringUtilitiesTest, OneLineSizeGrowsWithTheTextAndKeepsOneLineHigh) {
    auto font = graphics::Font::systemFont(14);
    auto empty = LRVUtilities::sizeForOneLineTextWithFont("", font);
    auto shortText = LRVUtilities::sizeForOneLineTextWithFont("cat", font);
    auto longText = LRVUtilities::sizeForOneLineTextWithFont("a cat and a dog and a bird", font);
    EXPECT_EQ(empty.width, 0);
    EXPECT_GT(shortText.width, 0);
    EXPECT_GT(longText.width, shortText.width);
    EXPECT_DOUBLE_EQ(longText.height, shortText.height);
    // The height may differ from the font's line height by up to one point.
    EXPECT_NEAR(shortText.height, font.lineHeight(), 1.0);
}

/*
 * Checks the JSON helpers: parsing with a nesting limit, lenient conversion of values to text,
 * numbers and booleans, lookups that answer with a null pointer or a default, and the writers. The
 * cases build small values or texts, pass them through the helpers and compare the results, and
 * they share no state.
 */
#include <gtest/gtest.h>

#include "platform/foundation/Json.h"

using namespace foundation;

TEST(JsonTest, ParseAllowsFragmentsAndRejectsGarbage) {
    EXPECT_EQ(json::parse("\"x\""), Json("x"));
    EXPECT_EQ(json::parse("12"), Json(12));
    EXPECT_FALSE(json::parse("{\"a\":"));
    EXPECT_FALSE(json::parse("<html>"));
    EXPECT_FALSE(json::parse(""));
}

TEST(JsonTest, StringFromAnyValue) {
    // Booleans become the digits 1 and 0, a whole double loses its fraction, and null and
    // containers have no text at all.
    struct Case {
        Json value;
        std::optional<std::string> expected;
    } cases[] = {
        {"text", "text"},
        {1, "1"},
        {true, "1"},
        {false, "0"},
        {-42, "-42"},
        {1.5, "1.5"},
        {3.0, "3"},
        {nullptr, std::nullopt},
        {Json::array(), std::nullopt},
        {Json::object(), std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(json::stringFromValue(c.value), c.expected) << c.value;
}

TEST(JsonTest, NumberFromAnyValue) {
    // Text counts up to where its number ends: "3.5abc" gives 3.5, and "abc" gives 0 rather than
    // no value.
    struct Case {
        Json value;
        std::optional<double> expected;
    } cases[] = {
        {7, 7.0},    {"12", 12.0}, {"3.5abc", 3.5},         {"abc", 0.0},
        {true, 1.0}, {" 4", 4.0},  {nullptr, std::nullopt}, {Json::array(), std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(json::numberFromValue(c.value), c.expected) << c.value;
}

TEST(JsonTest, NullReadsAsAbsentAndWrongTypesNeverThrow) {
    Json object = {{"a", nullptr}, {"b", {{"c", "deep"}}}, {"n", "5"}, {"arr", {1, 2}}};
    EXPECT_EQ(json::get(object, "a"), nullptr);
    EXPECT_EQ(json::get(object, "missing"), nullptr);
    EXPECT_EQ(json::get(Json("text"), "a"), nullptr);
    ASSERT_NE(json::get(object, {"b", "c"}), nullptr);
    EXPECT_EQ(*json::get(object, {"b", "c"}), "deep");
    // The path goes one step past "deep", which is text and has no members.
    EXPECT_EQ(json::get(object, {"b", "c", "d"}), nullptr);
    EXPECT_EQ(json::integer(object, "n"), 5);
    // A list cannot be read as a number or as text, so the caller's default comes back, while the
    // text "5" converts.
    EXPECT_EQ(json::integer(object, "arr", -1), -1);
    EXPECT_EQ(json::string(object, "arr", "fallback"), "fallback");
    EXPECT_EQ(json::at(object["arr"], 5), nullptr);
}

TEST(JsonTest, BooleanReadingOfText) {
    // A blank in front does not matter and a digit other than zero means true, so " 2" is true but
    // "00" is false.
    for (const char* yes : {"YES", "yes", "true", "1", "T", " 2"}) {
        Json v(yes);
        EXPECT_TRUE(json::boolFromValue(&v)) << yes;
    }
    for (const char* no : {"NO", "no", "false", "0", "", "abc", "00"}) {
        Json v(no);
        EXPECT_FALSE(json::boolFromValue(&v)) << no;
    }
}

TEST(JsonTest, WritersAndNullRemoval) {
    Json value = {{"a", 1}, {"b", nullptr}, {"c", {{"d", nullptr}, {"e", "x"}}}};
    // Nulls go at both levels, "b" at the top and "d" inside "c".
    EXPECT_EQ(json::compact(json::removingNulls(value)), R"({"a":1,"c":{"e":"x"}})");
    EXPECT_NE(json::pretty(value).find("\n  \"a\": 1"), std::string::npos);
}

namespace {
std::string nestedArrays(std::size_t depth) {
    return std::string(depth, '[') + std::string(depth, ']');
}
}  // namespace

TEST(JsonTest, NestingDeeperThanTheLimitIsAParseError) {
    // The limit is inclusive: exactly kMaximumDepth levels parse, and one more fails.
    auto atLimit = json::parse(nestedArrays(json::kMaximumDepth));
    ASSERT_TRUE(atLimit);
    EXPECT_EQ(json::depth(*atLimit), json::kMaximumDepth);
    std::string why;
    EXPECT_FALSE(json::parse(nestedArrays(json::kMaximumDepth + 1), &why));
    EXPECT_NE(why.find("nested deeper than 512 levels"), std::string::npos) << why;

    // A 60 KB answer of objects nested 10,000 deep is refused before anything copies it.
    std::string objects;
    // Each turn adds 5 bytes and one level; with the 1 and the 10,000 closing braces that makes
    // 60,001 bytes.
    for (int i = 0; i < 10000; ++i)
        objects += "{\"a\":";
    objects += "1" + std::string(10000, '}');
    why.clear();
    EXPECT_FALSE(json::parse(objects, &why));
    EXPECT_FALSE(why.empty());

    // Other failures say what went wrong too.
    why.clear();
    EXPECT_FALSE(json::parse("{\"a\":", &why));
    EXPECT_FALSE(why.empty());
    // A complete value with something behind it fails as a whole; the value in front is not
    // returned.
    EXPECT_FALSE(json::parse("[1] x"));

    // Whatever the limit lets through can be copied, written and cleaned.
    const Json copy = *atLimit;
    EXPECT_EQ(json::compact(copy), nestedArrays(json::kMaximumDepth));
    EXPECT_EQ(json::depth(json::removingNulls(copy)), json::kMaximumDepth);
}

TEST(JsonTest, DepthCountsContainersOnly) {
    EXPECT_EQ(json::depth(Json(1)), 0u);
    EXPECT_EQ(json::depth(Json::array()), 1u);
    // The levels are the outer object, the list in "a", the object in that list and the empty
    // array in "b".
    EXPECT_EQ(json::depth(Json{{"a", {1, {{"b", Json::array()}}}}}), 4u);
}

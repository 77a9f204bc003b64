/*
 * Checks how version strings are ordered, packed into a float and read as integers, with tables of
 * literal cases for the first two.
 */
#include <gtest/gtest.h>

#include "platform/foundation/Version.h"

using namespace foundation;

TEST(VersionTest, DottedComparison) {
    struct Case {
        const char* a;
        const char* b;
        int expected;
    } cases[] = {
        {"2.6", "2.6.0", -1}, {"2.6.0", "2.6", 1},  {"2.6.0", "2.6.0", 0}, {"2.5.0", "2.6.0", -1},
        {"2.10", "2.9", 1},   {"10.0", "9.9.9", 1}, {"1.2", "1.2.0", -1},  {"1.02", "1.2", 0},
        {"", "0", 0},         {"", "1", -1},        {"3", "2.99", 1},      {"1.2a", "1.2", 0},
    };
    for (const auto& c : cases) {
        int got = version::compare(c.a, c.b);
        // Only the sign counts: results of 5 and 1 both become 1, so compare may return any
        // magnitude.
        EXPECT_EQ((got > 0) - (got < 0), c.expected) << c.a << " vs " << c.b;
    }
}

TEST(VersionTest, ToFloat) {
    struct Case {
        const char* text;
        // Each further component weighs a thousandth of the one before: "8.0.2" is 8 + 0 × 0.001 +
        // 2 × 0.000001.
        float expected;
    } cases[] = {
        {"7.1", 7.001f}, {"8.0.2", 8.000002f}, {"8", 8.0f},      {"10", 10.0f},
        {"7.0", 7.0f},   {"", 0.0f},           {"7.09", 7.009f},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(version::toFloat(c.text), c.expected) << c.text;
    EXPECT_LT(version::toFloat("7.1"), version::toFloat("7.2"));
    // Each component is read as a whole number: "7.09" is 7 + 9 × 0.001, above "7.1".
    EXPECT_LT(version::toFloat("7.1"), version::toFloat("7.09"));
}

TEST(VersionTest, IntegerReading) {
    EXPECT_EQ(version::integerValue(" 42abc"), 42);
    EXPECT_EQ(version::integerValue("-3"), -3);
    EXPECT_EQ(version::integerValue("x1"), 0);
    // A value past the int range stops at the largest int instead of wrapping.
    EXPECT_EQ(version::integerValue("99999999999"), 2147483647);
}

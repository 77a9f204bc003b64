/*
 * Checks a printf-like formatter that takes typed arguments, and the number-to-text helpers next
 * to it. Expected strings fix the conversions one by one, then argument positions, missing or
 * surplus arguments, and the limits on width and precision. Unlike printf, a mismatch between the
 * pattern and its arguments has a defined result.
 */
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "platform/foundation/Format.h"

using namespace foundation;

TEST(FormatTest, ObjectConversionPrintsTextNothingAndNumbers) {
    // An optional without a value prints like a null pointer, "(null)", while an empty string
    // prints nothing.
    std::optional<std::string> none;
    EXPECT_EQ(format("%@", none), "(null)");
    EXPECT_EQ(format("%@", nullptr), "(null)");
    EXPECT_EQ(format("[%@]", std::string()), "[]");
    EXPECT_EQ(format("%@ line %d", "main.cpp", 12), "main.cpp line 12");
    EXPECT_EQ(format("%@", 42), "42");
    EXPECT_EQ(format("%@", -7LL), "-7");
    EXPECT_EQ(format("%@", 18446744073709551615ULL), "18446744073709551615");
    EXPECT_EQ(format("%@", 8.1), "8.1");
    // Object conversion uses the shortest text for a double, so 3.0 has no decimals, and a bool
    // prints as a number.
    EXPECT_EQ(format("%@", 3.0), "3");
    EXPECT_EQ(format("%@", 1767225600.25), "1767225600.25");
    EXPECT_EQ(format("%@", true), "1");
    EXPECT_EQ(format("%@-%@", "a", std::optional<std::string>("b")), "a-b");
}

// `produced` is computed while the table is built, so each format call has run before the first
// comparison.
struct FormatCase {
    const char* name;
    std::string produced;
    std::string expected;
};

TEST(FormatTest, NumericConversions) {
    // Exact halves round to the even digit: 0.25 becomes "0.2" and 2.25 becomes "2.2". A width is
    // a minimum and never cuts, so %02x of -1 prints all eight digits. Arguments are converted to
    // what the conversion asks for: %d of 3.9 gives "3".
    const FormatCase cases[] = {
        {"six decimals", format("iOS%f", 8.1f), "iOS8.100000"},
        {"six decimals of 7", format("iOS%f", 7.0f), "iOS7.000000"},
        {"%0.1g of 0.9", format("%0.1g", 0.9), "0.9"},
        {"%0.1g of 0.5", format("%0.1g", 0.5), "0.5"},
        {"%0.1g of 0.25", format("%0.1g", 0.25), "0.2"},
        {"%0.2f", format("%0.2f", 3.14159), "3.14"},
        {"%e", format("%e", 12345.678), "1.234568e+04"},
        {"%ld", format("%ld", 1767225600L), "1767225600"},
        {"%lld", format("%lld", -9000000000LL), "-9000000000"},
        {"%u", format("%u", 7u), "7"},
        {"%lu", format("%lu", 123456789012UL), "123456789012"},
        {"%x", format("%x", 255), "ff"},
        {"%X", format("%X", 255), "FF"},
        {"%02x of a byte", format("%02x", static_cast<unsigned char>(0x0a)), "0a"},
        {"%02x of a negative char value", format("%02x", -1), "ffffffff"},
        {"%5d", format("%5d", 42), "   42"},
        {"%-5d|", format("%-5d|", 42), "42   |"},
        {"%05d", format("%05d", -42), "-0042"},
        {"%+d", format("%+d", 5), "+5"},
        {"%d of a double", format("%d", 3.9), "3"},
        {"%f of an integer", format("%f", 2), "2.000000"},
        {"%*d", format("%*d", 4, 7), "   7"},
        {"%.*f", format("%.*f", 1, 2.25), "2.2"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.produced, c.expected) << c.name;
}

TEST(FormatTest, CharactersTextAndPercent) {
    EXPECT_EQ(format("%c%c", 'o', 'k'), "ok");
    EXPECT_EQ(format("%c", 65), "A");
    // The argument is a code point, written out as its three UTF-8 bytes.
    EXPECT_EQ(format("%C", 0x3042), "\xE3\x81\x82");  // あ
    EXPECT_EQ(format("%s", "plain"), "plain");
    EXPECT_EQ(format("%s", nullptr), "(null)");
    EXPECT_EQ(format("100%%"), "100%");
    EXPECT_EQ(format("%5@|%-5@|", "ab", "cd"), "   ab|cd   |");
    // Precision counts characters, not bytes: two of the three are kept, which is six bytes of
    // nine. Counting bytes would cut a character apart.
    EXPECT_EQ(format("%.2@", "日本語"), "日本");
}

TEST(FormatTest, PositionalArguments) {
    EXPECT_EQ(format("/hashtags/v1/%1$@/%2$@", 0, "tag"), "/hashtags/v1/0/tag");
    EXPECT_EQ(format("%2$@ %1$@", "world", "hello"), "hello world");
    // A positional argument can be used more than once and in any order.
    EXPECT_EQ(format("%2$d-%1$d-%2$d", 1, 2), "2-1-2");
    EXPECT_EQ(format("%1$@ and %1$@", "same"), "same and same");
}

TEST(FormatTest, ArgumentCountMismatchIsHarmless) {
    // More arguments than conversions: the rest are ignored.
    EXPECT_EQ(format("only %@", "one", "two", 3), "only one");
    // Fewer: a missing argument prints nothing.
    EXPECT_EQ(format("%@ and %@", "one"), "one and ");
    // The missing number leaves its place empty, with no zero printed for it.
    EXPECT_EQ(format("%d|%f", 1), "1|");
    // Unknown and unfinished conversions stay as written.
    EXPECT_EQ(format("50%y %", 1), "50%y %");
}

TEST(FormatTest, DecimalTextIsShortestRoundTrip) {
    EXPECT_EQ(decimalText(0.1), "0.1");
    EXPECT_EQ(decimalText(-2.5), "-2.5");
    EXPECT_EQ(decimalText(1.0 / 3.0), "0.3333333333333333");
    // The sign of negative zero is dropped.
    EXPECT_EQ(decimalText(-0.0), "0");
    EXPECT_EQ(decimalText(1767225600.123456), "1767225600.123456");
}

TEST(FormatTest, GroupedDecimal) {
    // INT64_MIN has no positive counterpart in its type, so grouping cannot simply negate the
    // value. In -123 the sign must not count as a digit, or a comma would follow it.
    const std::pair<int64_t, const char*> cases[] = {
        {0, "0"},
        {999, "999"},
        {1000, "1,000"},
        {1234567, "1,234,567"},
        {-1234, "-1,234"},
        {-123, "-123"},
        {INT64_MIN, "-9,223,372,036,854,775,808"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(groupedDecimal(value), text) << value;
}

TEST(FormatTest, WidthsAndPrecisionsFromArgumentsAreClamped) {
    // INT64_MIN as a "*" width is a left-justified width at the cap, not a negation.
    const std::string wide = format("%*d|", INT64_MIN, 5);
    // The width is capped at 100000, and the "|" makes one more.
    EXPECT_EQ(wide.size(), 100001u);
    EXPECT_EQ(wide.substr(0, 2), "5 ");
    EXPECT_EQ(format("%*d|", INT64_MAX, 5).size(), 100001u);
    // A negative width from an argument means left-justified: "a" is padded to three.
    EXPECT_EQ(format("%*s|", -3, "a"), "a  |");
    // Precisions: huge ones are capped, negative ones mean none.
    EXPECT_EQ(format("%.*s", INT64_MAX, "abc"), "abc");
    EXPECT_EQ(format("%.*s", INT64_MIN, "abc"), "abc");
    // No precision means the usual six decimals here, and the whole text for %s above.
    EXPECT_EQ(format("%.*f", INT64_MIN, 1.5), "1.500000");
    // "0." and then 100000 decimals, the same cap as for widths.
    EXPECT_EQ(format("%.*f", INT64_MAX, 0.5).size(), 100002u);
    // Written-out numbers beyond the cap are capped the same way.
    EXPECT_EQ(format("%99999999999d|", 1).size(), 100001u);
    EXPECT_EQ(format("%.99999999999s", "abc"), "abc");
}

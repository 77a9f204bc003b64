/*
 * Checks Color as a value: the components of the named colours, reading back as white and alpha,
 * clamping to 0 to 1, equality, and parsing of hexadecimal text. Components are read as doubles or
 * as 8-bit values, and the parser reports success through a separate flag.
 */
#include <gtest/gtest.h>

#include "platform/graphics/Color.h"

using graphics::Color;

TEST(ColorTest, NamedColoursHaveThePlatformValues) {
    struct Case {
        Color color;
        double r, g, b, a;
    } cases[] = {
        {Color::black(), 0, 0, 0, 1},
        {Color::white(), 1, 1, 1, 1},
        {Color::clear(), 0, 0, 0, 0},
        {Color::gray(), 0.5, 0.5, 0.5, 1},
        {Color::darkGray(), 1.0 / 3, 1.0 / 3, 1.0 / 3, 1},
        {Color::lightGray(), 2.0 / 3, 2.0 / 3, 2.0 / 3, 1},
        {Color::red(), 1, 0, 0, 1},
        {Color::green(), 0, 1, 0, 1},
        {Color::blue(), 0, 0, 1, 1},
        {Color::yellow(), 1, 1, 0, 1},
        {Color::orange(), 1, 0.5, 0, 1},
    };
    for (const auto& c : cases) {
        double r, g, b, a;
        ASSERT_TRUE(c.color.getRed(&r, &g, &b, &a));
        EXPECT_DOUBLE_EQ(r, c.r);
        EXPECT_DOUBLE_EQ(g, c.g);
        EXPECT_DOUBLE_EQ(b, c.b);
        EXPECT_DOUBLE_EQ(a, c.a);
    }
}

TEST(ColorTest, WhiteFormReadsBackOnlyForWhiteColours) {
    // Starting from -1, a value no clamped component can have, shows that getWhite really wrote
    // both results.
    double w = -1, a = -1;
    EXPECT_TRUE(Color::white(0.25, 0.5).getWhite(&w, &a));
    EXPECT_DOUBLE_EQ(w, 0.25);
    EXPECT_DOUBLE_EQ(a, 0.5);
    EXPECT_FALSE(Color(0.2, 0.3, 0.4).getWhite(&w, &a));
    // Both outputs are optional: a null pointer still lets the caller ask whether the colour is a
    // white one.
    EXPECT_TRUE(Color::lightGray().getWhite(nullptr, nullptr));
}

TEST(ColorTest, ComponentsAreClampedAndComparedByValue) {
    EXPECT_EQ(Color(2, -1, 0.5, 3), Color(1, 0, 0.5, 1));
    EXPECT_EQ(Color::white(1), Color(1, 1, 1));
    EXPECT_EQ(Color::rgb255(240, 240, 240), Color(240 / 255.0, 240 / 255.0, 240 / 255.0));
    EXPECT_NE(Color::red(), Color::red().withAlpha(0.5));
    EXPECT_DOUBLE_EQ(Color::red().withAlpha(0.5).alpha(), 0.5);
    EXPECT_EQ(Color::rgb255(240, 0, 0).red8(), 240);
}

TEST(ColorTest, HexTextParses) {
    bool ok = false;
    EXPECT_EQ(Color::fromHex("FF8000", &ok), Color::rgb255(255, 128, 0));
    EXPECT_TRUE(ok);
    // Eight digits carry alpha last: 80 in hexadecimal is 128.
    EXPECT_EQ(Color::fromHex("#ff800080", &ok).alpha8(), 128);
    EXPECT_TRUE(ok);
    // The flag is still true from the parse above, so a failure has to clear it. The returned
    // colour alone cannot signal an error, since clear is also a valid colour.
    for (const char* bad : {"", "FF80", "GG0000", "#12345"}) {
        EXPECT_EQ(Color::fromHex(bad, &ok), Color::clear()) << bad;
        EXPECT_FALSE(ok) << bad;
    }
}

/*
 * Draws a navigation bar offscreen and reads pixels back to see which background wins: an image
 * over a tint, and with neither, nothing.
 */
#include "platform/ui/NavigationBar.h"

#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "platform/graphics/Context.h"

namespace {

class NavigationBarTest : public uitest::UiFixture {};

graphics::Image drawn(ui::View& view) {
    graphics::Context context(view.bounds().size, false, 1);
    // Drawing goes to the pushed context; the pop must match it, since the context ends with this
    // function.
    graphics::Context::push(context);
    view.drawRect(view.bounds());
    graphics::Context::pop();
    return context.makeImage();
}

TEST_F(NavigationBarTest, DrawsItsBackgroundImageStretchedElseItsTintElseNothing) {
    ui::NavigationBar bar(ui::Rect(0, 0, 100, 44));
    EXPECT_EQ(drawn(bar).pixel(50, 22)[3], 0);

    bar.setBarTintColor(graphics::Color::blue());
    // The image is kept in a local because the pixel pointer is read after this statement.
    graphics::Image tinted = drawn(bar);
    const std::uint8_t* tint = tinted.pixel(50, 22);
    EXPECT_EQ(tint[2], 255);
    EXPECT_EQ(tint[3], 255);

    graphics::Image red(2, 2);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 2; ++x) {
            std::uint8_t* p = red.pixel(x, y);
            p[0] = 255, p[1] = 0, p[2] = 0, p[3] = 255;
        }
    }
    bar.setBackgroundImage(red, ui::BarMetrics::Default);
    graphics::Image image = drawn(bar);
    // Two opposite corners and the middle show that the 2x2 image was stretched; zero blue shows
    // that the tint is covered.
    for (auto [x, y] : {std::pair{1, 1}, {98, 42}, {50, 22}}) {
        EXPECT_EQ(image.pixel(x, y)[0], 255) << x << "," << y;
        EXPECT_EQ(image.pixel(x, y)[2], 0) << x << "," << y;
    }
}

}  // namespace

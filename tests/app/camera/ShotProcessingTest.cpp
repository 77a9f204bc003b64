/*
 * Paints known pictures, encodes them as JPEG, sends them through SquarePhoto::fromShot and checks
 * the 640 × 640 photo that comes back. For turns, mirroring and zoom, markedShot paints four flat
 * colours and markAt names the one nearest to a result pixel, so small JPEG errors do not matter
 * and a test only asks which mark landed where. The crop rectangle also depends on the bounds of
 * the shared main screen, so a test that changes them must put them back.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "app/camera/SquarePhoto.h"
#include "app/uikit/UIImage+CoreImage.h"
#include "app/uikit/UIImage+Resize.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/ImageIO.h"
#include "platform/ui/Screen.h"
#include "support/TestFixture.h"

namespace {

// The values index kColours, and markAt casts an index back to a Mark, so both lists must keep the
// same order.
enum Mark { Red, Green, Blue, White };

const std::uint8_t kColours[4][3] = {{230, 20, 20}, {20, 230, 20}, {20, 20, 230}, {240, 240, 240}};

// A sensor picture of 400 × 300 whose centred square is cut in four: red top left, green
// top right, blue bottom left, white bottom right.
std::vector<std::uint8_t> markedShot() {
    graphics::Image image(400, 300);
    for (int y = 0; y < 300; ++y) {
        for (int x = 0; x < 400; ++x) {
            // The row adds 2 and the column adds 1: pixel (250, 200) gives 2 + 1 = 3, White. The
            // seams at x = 200 and y = 150 run through the centre of the picture, hence also
            // through the centre of the crop.
            const int mark = (y < 150 ? 0 : 2) + (x < 200 ? 0 : 1);
            auto* p = image.pixel(x, y);
            p[0] = kColours[mark][0], p[1] = kColours[mark][1], p[2] = kColours[mark][2];
            p[3] = 255;
        }
    }
    return graphics::encodeJPEG(image, 0.95);
}

Mark markAt(const graphics::Image& image, int x, int y) {
    const auto* p = image.pixel(x, y);
    // The start value lies above the largest possible distance, 3 × 255 = 765, so the first colour
    // is always taken. On a tie the lower mark stays.
    int best = 0, bestDistance = 1 << 30;
    for (int m = 0; m < 4; ++m) {
        int d = 0;
        for (int c = 0; c < 3; ++c)
            d += std::abs(int(p[c]) - int(kColours[m][c]));
        if (d < bestDistance)
            best = m, bestDistance = d;
    }
    return Mark(best);
}

class ShotProcessingTest : public testsupport::Fixture {
  protected:
    void TearDown() override {
        // The screen outlives the test, so its height is restored here even if a test stops before
        // its own reset.
        ui::Screen::mainScreen().setBounds({0, 0, 320, 568});
        Fixture::TearDown();
    }
};

TEST_F(ShotProcessingTest, EachOrientationAndTheFrontCameraTurnTheSquareAsTheyShould) {
    // Corners of the 640 × 640 photo: top left, top right, bottom left, bottom right.
    const struct {
        // With the back camera 3 leaves the square as it is, 4 is a half turn, 2 a quarter turn to
        // the left, and 1, 0, 5 and 6 a quarter turn to the right. The front camera then flips
        // left and right for 1, 5 and 2, but top and bottom for 3 and 4.
        std::int32_t orientation;
        bool front;
        Mark corners[4];
    } cases[] = {
        {1, false, {Blue, Red, White, Green}}, {0, false, {Blue, Red, White, Green}},
        {5, false, {Blue, Red, White, Green}}, {6, false, {Blue, Red, White, Green}},
        {2, false, {Green, White, Red, Blue}}, {3, false, {Red, Green, Blue, White}},
        {4, false, {White, Blue, Green, Red}}, {1, true, {Red, Blue, Green, White}},
        {5, true, {Red, Blue, Green, White}},  {2, true, {White, Green, Blue, Red}},
        {3, true, {Blue, White, Red, Green}},  {4, true, {Green, Red, White, Blue}},
    };
    const auto shot = markedShot();
    for (const auto& c : cases) {
        const auto photo = SquarePhoto::fromShot(shot, 1, c.orientation, c.front);
        ASSERT_EQ(photo.width(), 640);
        ASSERT_EQ(photo.height(), 640);
        // The samples lie 220 pixels from the seams at 320, well clear of colours blended by
        // scaling.
        const Mark found[4] = {markAt(photo, 100, 100), markAt(photo, 540, 100),
                               markAt(photo, 100, 540), markAt(photo, 540, 540)};
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(found[i], c.corners[i]) << c.orientation << (c.front ? " front" : "") << i;
    }
}

TEST_F(ShotProcessingTest, TheZoomShrinksTheSquareAboutItsCentreAndShortScreensShiftIt) {
    // The side is 300 / zoom, centred in the picture: zoom 4 gives 75, so x = (400 − 75) / 2 =
    // 162.5 and y = (300 − 75) / 2 = 112.5.
    EXPECT_EQ(Resize::calculateSqaureCropRect({400, 300}, 1), graphics::Rect(50, 0, 300, 300));
    EXPECT_EQ(Resize::calculateSqaureCropRect({400, 300}, 4), graphics::Rect(162.5, 112.5, 75, 75));
    ui::Screen::mainScreen().setBounds({0, 0, 320, 480});
    // On the 480 high screen x drops by 9 at both zooms, 50 to 41 and 162.5 to 153.5, so the shift
    // does not scale with the zoom.
    EXPECT_EQ(Resize::calculateSqaureCropRect({400, 300}, 1), graphics::Rect(41, 0, 300, 300));
    EXPECT_EQ(Resize::calculateSqaureCropRect({400, 300}, 4), graphics::Rect(153.5, 112.5, 75, 75));
    ui::Screen::mainScreen().setBounds({0, 0, 320, 568});

    // At zoom 4 a quarter of the side fills the photo: the quarters still meet in its middle.
    const auto photo = SquarePhoto::fromShot(markedShot(), 4, 3, false);
    ASSERT_EQ(photo.width(), 640);
    EXPECT_EQ(markAt(photo, 20, 20), Red);
    EXPECT_EQ(markAt(photo, 620, 620), White);
    // These points are 20 pixels from the middle. At 640 / 75, about 8.5 photo pixels per source
    // pixel, a crop more than some two source pixels off centre would change a mark.
    EXPECT_EQ(markAt(photo, 300, 300), Red);
    EXPECT_EQ(markAt(photo, 340, 340), White);
}

TEST_F(ShotProcessingTest, ABigShotDecodedReducedMatchesTheWholeDecode) {
    graphics::Image big(2560, 1920);
    for (int y = 0; y < 1920; ++y) {
        for (int x = 0; x < 2560; ++x) {
            auto* p = big.pixel(x, y);
            p[0] = std::uint8_t(x * 255 / 2559);
            p[1] = std::uint8_t(y * 255 / 1919);
            // The blue channel carries diagonal stripes with hard edges, and red and green carry
            // ramps along x and y, so a shift, a flip or a blur in the reduced decode raises the
            // difference.
            p[2] = std::uint8_t((x + y) % 256 < 128 ? 60 : 190);
            p[3] = 255;
        }
    }
    const auto jpeg = graphics::encodeJPEG(big, 0.9);
    const auto fast = SquarePhoto::fromShot(jpeg, 1, 1, false);
    // The reference decodes at full size and only then scales the square down to 640.
    const auto whole = CoreImage::imageFromOriginalData(jpeg, 1, 1, false)
                           .resized(640, 640, graphics::InterpolationQuality::High);
    ASSERT_EQ(fast.width(), 640);
    ASSERT_EQ(whole.width(), 640);
    double sum = 0;
    for (std::size_t i = 0; i < fast.pixels().size(); ++i)
        sum += std::abs(int(fast.pixels()[i]) - int(whole.pixels()[i]));
    // The mean difference per stored byte, on a scale of 0 to 255. The two paths scale
    // differently, so equality is not expected.
    EXPECT_LT(sum / double(fast.pixels().size()), 3.0);
}

TEST_F(ShotProcessingTest, DataThatHoldsNoPictureGivesNothing) {
    auto shot = markedShot();
    // No bytes at all, only the first bytes of a JPEG, plain text, and a real JPEG cut off after
    // 30 bytes. Each must end in an empty image.
    const std::vector<std::vector<std::uint8_t>> bad = {
        {},
        {0xFF, 0xD8, 0xFF},
        {'n', 'o', 't', ' ', 'a', ' ', 'j', 'p', 'g'},
        std::vector<std::uint8_t>(shot.begin(), shot.begin() + 30)};
    for (const auto& data : bad)
        EXPECT_TRUE(SquarePhoto::fromShot(data, 1, 1, false).empty());
}

}  // namespace

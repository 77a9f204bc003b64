/*
 * Checks the image and colour helpers on tiny pictures built in memory, whose pixels are then read
 * back one by one. Where a helper moves pixels, the source carries its own coordinates in its red
 * and green bytes, so the result tells which pixel landed where; where a helper changes colours,
 * the source is a plain fill and the result is compared with worked-out values. The screen's
 * bounds and the image library's root are shared state that some tests change, so they are put
 * back before the next test runs.
 */
#include <array>
#include <cmath>
#include <filesystem>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "app/uikit/UIColor+LirvaneColor.h"
#include "app/uikit/UIImage+CoreImage.h"
#include "app/uikit/UIImage+Helper.h"
#include "app/uikit/UIImage+ImageMask.h"
#include "app/uikit/UIImage+LRVUtilities.h"
#include "app/uikit/UIImage+PhotoHelper.h"
#include "app/uikit/UIImage+Resize.h"
#include "app/uikit/UIImage+alpha.h"
#include "app/uikit/UIView+image.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Config.h"
#include "platform/graphics/ImageIO.h"
#include "platform/graphics/ImageLibrary.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"
#include "support/TestFixture.h"

namespace {

using graphics::Color;
using graphics::Image;
using graphics::Rect;

// A picture whose pixel (x, y) is (10·x, 10·y, 200, 255), so that where each pixel came
// from can be read back.
Image labelled(int w, int h) {
    Image image(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = image.pixel(x, y);
            // A byte holds 10·x only up to x = 25. Column 26 would wrap from 260 to 4 and read
            // back as column 0, so in wider or taller pictures only pixels that come from the
            // first 26 columns and rows can be checked.
            p[0] = std::uint8_t(10 * x), p[1] = std::uint8_t(10 * y), p[2] = 200, p[3] = 255;
        }
    }
    return image;
}

std::pair<int, int> origin(const Image& image, int x, int y) {
    const std::uint8_t* p = image.pixel(x, y);
    // The division rounds down, so a value that came out up to 9 too high still gives the right
    // label, while one that is 1 too low gives the label before it.
    return {p[0] / 10, p[1] / 10};
}

Image filled(int w, int h, const Color& color) {
    Image image(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = image.pixel(x, y);
            p[0] = color.red8(), p[1] = color.green8(), p[2] = color.blue8(), p[3] = color.alpha8();
        }
    }
    return image;
}

class ImageHelpersTest : public testsupport::Fixture {
  protected:
    void TearDown() override {
        // The crop test changes the height of the shared screen. Resetting it here covers a test
        // that stops early as well.
        ui::Screen::mainScreen().setBounds({0, 0, 320, 568});
        Fixture::TearDown();
    }
};

// The square's side is the short side divided by the zoom, centred in the shot: at zoom 1 it is
// 2448 wide and starts at (3264 - 2448) / 2 = 408, at zoom 2 it is 1224 wide and starts at (1020,
// 612). On the 480-point screen the square starts 69 pixels nearer to the origin along x at both
// zooms, at 339 and 951.
TEST_F(ImageHelpersTest, ShotCropRectanglesFollowTheZoomAndTheScreen) {
    struct Case {
        double screenHeight, scale;
        Rect expected;
    };
    const Case cases[] = {
        {568, 1, Rect(408, 0, 2448, 2448)},    {480, 1, Rect(339, 0, 2448, 2448)},
        {568, 2, Rect(1020, 612, 1224, 1224)}, {480, 2, Rect(951, 612, 1224, 1224)},
        {568, 0.5, Rect(408, 0, 2448, 2448)},  // below 1 counts as 1
    };
    for (const auto& c : cases) {
        ui::Screen::mainScreen().setBounds({0, 0, 320, c.screenHeight});
        EXPECT_EQ(Resize::calculateSqaureCropRect({3264, 2448}, c.scale), c.expected)
            << c.screenHeight << " " << c.scale;
    }
    ui::Screen::mainScreen().setBounds({0, 0, 320, 568});
    // A size given as portrait has its sides swapped first, so it yields the same rectangle as the
    // landscape one and not an offset in y.
    EXPECT_EQ(Resize::calculateSqaureCropRect({2448, 3264}, 1), Rect(408, 0, 2448, 2448))
        << "the long axis is always x";
}

// Where each pixel of the 3 × 3 result comes from in the shot's square (its left 3
// columns), row by row.
using Origins = std::array<std::pair<int, int>, 9>;

// Orientation 1 turns the square clockwise: its top row is the shot's left column read from the
// bottom, (0,2) (0,1) (0,0). The front camera's entries are the rear ones with y replaced by 2 -
// y, which means the mirroring takes place across the shot's rows before the turn. For
// orientations 1 and 2 this shows as a left-right flip of the result, for 3 and 4 as a top-bottom
// flip. Orientation 0 is handled like 1.
TEST_F(ImageHelpersTest, ShotsAreTurnedByOrientationAndMirroredForTheFrontCamera) {
    struct Case {
        long orientation;
        bool front;
        Origins origins;
    };
    const Case cases[] = {
        {1, false, {{{0, 2}, {0, 1}, {0, 0}, {1, 2}, {1, 1}, {1, 0}, {2, 2}, {2, 1}, {2, 0}}}},
        {1, true, {{{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {1, 2}, {2, 0}, {2, 1}, {2, 2}}}},
        {2, false, {{{2, 0}, {2, 1}, {2, 2}, {1, 0}, {1, 1}, {1, 2}, {0, 0}, {0, 1}, {0, 2}}}},
        {2, true, {{{2, 2}, {2, 1}, {2, 0}, {1, 2}, {1, 1}, {1, 0}, {0, 2}, {0, 1}, {0, 0}}}},
        {3, false, {{{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}, {0, 2}, {1, 2}, {2, 2}}}},
        {3, true, {{{0, 2}, {1, 2}, {2, 2}, {0, 1}, {1, 1}, {2, 1}, {0, 0}, {1, 0}, {2, 0}}}},
        {4, false, {{{2, 2}, {1, 2}, {0, 2}, {2, 1}, {1, 1}, {0, 1}, {2, 0}, {1, 0}, {0, 0}}}},
        {4, true, {{{2, 0}, {1, 0}, {0, 0}, {2, 1}, {1, 1}, {0, 1}, {2, 2}, {1, 2}, {0, 2}}}},
        {0, false, {{{0, 2}, {0, 1}, {0, 0}, {1, 2}, {1, 1}, {1, 0}, {2, 2}, {2, 1}, {2, 0}}}},
    };
    // PNG keeps the pixels exact where a JPEG would blur the labels.
    auto shot = graphics::encodePNG(labelled(4, 3));
    for (const auto& c : cases) {
        Image square = CoreImage::imageFromOriginalData(shot, 1, c.orientation, c.front);
        ASSERT_EQ(square.width(), 3);
        ASSERT_EQ(square.height(), 3);
        EXPECT_EQ(square.scale(), 1);
        // The expected origins run row by row, so index i is column i % 3 and row i / 3; i = 5 is
        // the last pixel of the middle row.
        for (int i = 0; i < 9; ++i) {
            EXPECT_EQ(origin(square, i % 3, i / 3), c.origins[i])
                << "orientation " << c.orientation << (c.front ? " front" : " rear") << " pixel "
                << i;
        }
    }
    // Bytes that do not decode and data with no bytes at all both give an empty image, which
    // callers have to check for.
    std::vector<std::uint8_t> junk = {1, 2, 3};
    EXPECT_TRUE(CoreImage::imageFromOriginalData(junk, 1, 1, false).empty());
    EXPECT_TRUE(CoreImage::imageFromShotDataForSquare({}, 1).empty());
}

TEST_F(ImageHelpersTest, VideoFramesAreCroppedAndTurnedButNeverMirrored) {
    // A 4 × 3 BGRA frame with rows padded to 20 bytes.
    std::vector<std::uint8_t> frame(20 * 3, 0);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 4; ++x) {
            std::uint8_t* p = frame.data() + y * 20 + x * 4;
            // Blue comes first in BGRA, so the constant 200 goes into byte 0 and the column label
            // into byte 2. Once converted to RGBA, the pixels read like those of labelled() and
            // origin() works on them.
            p[0] = 200, p[1] = std::uint8_t(10 * y), p[2] = std::uint8_t(10 * x), p[3] = 255;
        }
    }
    struct Case {
        long orientation;
        bool front;
        std::pair<int, int> topLeft;
    };
    // For orientations 3 and 4 the front camera exchanges the two results: 3 starts at (0, 0) for
    // the rear and at (2, 2) for the front, the opposite corner, which is a half turn. A mirrored
    // square would start at (0, 2) or (2, 0). An orientation outside 1 to 4, here 7, leaves the
    // frame unturned.
    for (Case c : {Case{1, false, {0, 2}}, Case{2, true, {2, 0}}, Case{3, false, {0, 0}},
                   Case{3, true, {2, 2}}, Case{4, false, {2, 2}}, Case{4, true, {0, 0}},
                   Case{7, false, {0, 0}}}) {
        Image square =
            CoreImage::imageFromVideoBuffer(frame.data(), 4, 3, 20, 1, c.orientation, c.front);
        ASSERT_EQ(square.width(), 3);
        EXPECT_EQ(origin(square, 0, 0), c.topLeft) << c.orientation << " " << c.front;
        EXPECT_EQ(square.pixel(0, 0)[2], 200) << "blue comes from the first byte";
    }
    // Four pixels of 4 bytes need rows of at least 16 bytes. A row length of 8 is refused with an
    // empty image, as reading on would mix up rows and run past the buffer.
    EXPECT_TRUE(CoreImage::imageFromVideoBuffer(frame.data(), 4, 3, 8, 1, 1, false).empty());
}

TEST_F(ImageHelpersTest, SquaresAreCentredThenZoomed) {
    // The side is the short side, 20, and the square starts at x = (30 - 20) / 2 = 5.
    Image square = CoreImage::imageFromImageForSquare(labelled(30, 20), 1);
    ASSERT_EQ(square.width(), 20);
    EXPECT_EQ(origin(square, 0, 0), (std::pair{5, 0}));
    // Zoom 2 halves the side from 20 to 10 and keeps the centre, so the square starts at x = (20 -
    // 10) / 2 = 5 and y = (30 - 10) / 2 = 10.
    Image zoomed = CoreImage::imageFromImageForSquare(labelled(20, 30), 2);
    ASSERT_EQ(zoomed.width(), 10);
    EXPECT_EQ(origin(zoomed, 0, 0), (std::pair{5, 10}));
    EXPECT_TRUE(CoreImage::imageFromImageForSquare(Image(), 1).empty());
}

TEST_F(ImageHelpersTest, RotationsTurnBothWays) {
    Image wide = labelled(20, 10);
    // An angle that is no quarter turn gives the picture back unchanged here, while
    // Helper::rotateImage answers the same angle with an empty image. Callers cannot treat the two
    // alike.
    EXPECT_EQ(alpha::rotateImageWithAngle(wide, 45), wide);
    Image cw = alpha::rotateImageWithAngle(wide, 90);
    ASSERT_EQ(cw.width(), 10);
    ASSERT_EQ(cw.height(), 20);
    EXPECT_EQ(origin(cw, 9, 0), (std::pair{0, 0})) << "top-left to top-right";
    Image ccw = alpha::rotateImageWithAngle(wide, 270);
    EXPECT_EQ(origin(ccw, 0, 19), (std::pair{0, 0})) << "top-left to bottom-left";
    EXPECT_EQ(origin(alpha::rotateImageWithAngle(wide, 180), 19, 9), (std::pair{0, 0}));
    // Angles count clockwise in alpha and counterclockwise in Helper, so 90 in one equals 270 in
    // the other. Exchanging one function for the other needs the angle changed too.
    EXPECT_EQ(Helper::rotateImage(wide, 90), ccw) << "the other category turns the other way";
    EXPECT_EQ(Helper::rotateImage(wide, 270), cw);
    EXPECT_TRUE(Helper::rotateImage(wide, 45).empty());
}

TEST_F(ImageHelpersTest, LetterboxingAndTrimming) {
    // The canvas is a square of the long side, 300, and the picture sits at (300 - 100) / 2 = 100.
    // Rows 100 to 199 are therefore white, with black bars above and below that are opaque, not
    // transparent.
    Image letterboxed = Resize::drawImageForNormal(filled(300, 100, Color::white()));
    ASSERT_EQ(letterboxed.width(), 300);
    ASSERT_EQ(letterboxed.height(), 300);
    for (auto [y, white] : {std::pair{50, false},
                            {99, false},
                            {100, true},
                            {199, true},
                            {200, false},
                            {250, false}}) {
        EXPECT_EQ(letterboxed.pixel(150, y)[0], white ? 255 : 0) << y;
        EXPECT_EQ(letterboxed.pixel(150, y)[3], 255) << y;
    }
    Image tall = labelled(10, 20);
    // A centred square of 10 in a height of 20 would start at y = 5; the 0.1 moves it up to 4.
    EXPECT_EQ(Resize::trimRectForImageInSilentMode(tall, 0.1), Rect(0, 4, 10, 10));
    EXPECT_EQ(origin(Resize::drawImageForSilent(tall, 0.1), 0, 0), (std::pair{0, 4}));
    EXPECT_EQ(Resize::trimRectForImageInNormalMode(tall, 0.1), Rect(0, 4, 10, 10));
    EXPECT_EQ(Resize::trimRectForImageInNormalMode(labelled(20, 10), 0), Rect(5, 0, 20, 20));
    // The rectangle shrinks around its centre. 100 × 50 at (10, 10) has its centre at (60, 35);
    // halved to 50 × 25 it starts at 60 - 25 = 35 and 35 - 12.5 = 22.5.
    EXPECT_EQ(Resize::TrimRectAfterEffectiveScale(2, Rect(10, 10, 100, 50)),
              Rect(35, 22.5, 50, 25));
}

TEST_F(ImageHelpersTest, ResizingAndCropping) {
    Image image = filled(40, 20, Color::red());
    EXPECT_EQ(Resize::resizeImageWithSize(image, {10, 30}).width(), 10);
    // 40 × 20 is fitted into 20 × 30 by the factor 0.5, giving 20 × 10 in rows 10 to 19. Row 2 is
    // therefore transparent and row 15 is red.
    Image fitted = Resize::resizeImage(image, {20, 30});
    ASSERT_EQ(fitted.height(), 30);
    EXPECT_EQ(fitted.pixel(10, 2)[3], 0) << "above the centred picture";
    EXPECT_EQ(fitted.pixel(10, 15)[0], 255);
    // Without a height the proportions are kept, 20 · 10 / 40 = 5. A height that is given is taken
    // as it is, even if it distorts the picture.
    EXPECT_EQ(PhotoHelper::resizeImageToWidth(image, 10).height(), 5);
    EXPECT_EQ(PhotoHelper::resizeImageToWidth(image, 10, 40).height(), 40);
    EXPECT_EQ(Helper::cropImageInRect(labelled(10, 10), Rect(8, 8, 5, 5)).width(), 2)
        << "clipped to the bitmap";
    // The rectangle starts at x = 50, beyond the 40-pixel width, so nothing is left after clipping
    // and the result is empty.
    EXPECT_TRUE(PhotoHelper::cropImageInRect(image, Rect(50, 0, 5, 5)).empty());
}

TEST_F(ImageHelpersTest, TouchedColoursLayTheTintOver) {
    struct Case {
        Color color;
        double r, g, b, a;
    };
    // The expected values are those of black at alpha 0.2 laid over the colour: the components are
    // multiplied by 0.8 and the alpha becomes 0.2 + 0.8 · a. White gives 0.8, and a fully
    // transparent red leaves only the tint itself, black at 0.2.
    const Case cases[] = {
        {Color::white(), 0.8, 0.8, 0.8, 1.0},
        {LirvaneColor::lirvaneColorForBrandPinkColor(), 0.688, 0.272, 0.36, 1.0},
        {Color::white(0.5, 1.0), 0.4, 0.4, 0.4, 1.0},
        {Color(1, 0, 0, 0), 0, 0, 0, 0.2},
    };
    for (const auto& c : cases) {
        Color t = LirvaneColor::touchedColor(c.color);
        EXPECT_NEAR(t.redComponent(), c.r, 1e-9);
        EXPECT_NEAR(t.greenComponent(), c.g, 1e-9);
        EXPECT_NEAR(t.blueComponent(), c.b, 1e-9);
        EXPECT_NEAR(t.alpha(), c.a, 1e-9);
    }
    Color gray = LirvaneColor::lirvaneColorForNormalGrayText();
    EXPECT_EQ(gray.red8(), 143);
    EXPECT_EQ(gray.blue8(), 148);
}

TEST_F(ImageHelpersTest, TintsStayInsideThePictureAndKeepItsCapInsets) {
    Image half = filled(4, 2, Color::white());
    // Only the alpha is cleared and the colour bytes stay at 255, so a tint that ignored alpha
    // would show up in this pixel.
    half.pixel(0, 0)[3] = 0;  // one transparent pixel
    EXPECT_EQ(LRVUtilities::tintedImageUsingColor(half, std::nullopt), half);
    Image touched = LRVUtilities::touchedImage(half);
    EXPECT_NEAR(touched.pixel(1, 1)[0], 204, 1);
    EXPECT_EQ(touched.pixel(0, 0)[3], 0) << "source-atop leaves transparent pixels alone";

    // Tinting draws a new bitmap, which by itself knows nothing of stretching. The insets and the
    // resizing mode have to be carried over, or a tinted button background would be scaled as a
    // whole, corners included.
    Image resizable = half.resizableImage({1, 1, 1, 1}, graphics::ResizingMode::Stretch);
    Image tinted = LRVUtilities::tintedImageUsingColor(resizable, Color::red());
    EXPECT_TRUE(tinted.isResizable());
    EXPECT_EQ(tinted.capInsets(), (graphics::EdgeInsets{1, 1, 1, 1}));
    EXPECT_EQ(tinted.resizingMode(), graphics::ResizingMode::Stretch);
    EXPECT_EQ(LRVUtilities::sizeForImageViewWithFixedWidth(filled(40, 20, Color::red()), 10),
              (graphics::Size{10, 5}));

    Image colored = Helper::colorImage(half, Color::white(0.5));
    EXPECT_NEAR(colored.pixel(1, 1)[0], 128, 2) << "multiplied";
    EXPECT_EQ(colored.pixel(0, 0)[3], 0) << "outside the shape";
}

TEST_F(ImageHelpersTest, MasksShowWhereBlackAndHideWhereWhite) {
    Image mask = filled(2, 1, Color::black());
    // The second mask pixel is made white on all three channels. The red picture has to keep its
    // first pixel and lose its second one completely.
    mask.pixel(1, 0)[0] = mask.pixel(1, 0)[1] = mask.pixel(1, 0)[2] = 255;
    Image masked = ImageMask::maskWithImage(filled(2, 1, Color::red()), mask);
    EXPECT_EQ(masked.pixel(0, 0)[3], 255);
    EXPECT_EQ(masked.pixel(1, 0)[3], 0);
    EXPECT_EQ(Helper::maskImage(filled(2, 1, Color::red()), mask), masked);
}

TEST_F(ImageHelpersTest, LanguageVariantsFallBackToThePlainPicture) {
    auto folder = sandbox() / "images";
    std::filesystem::create_directories(folder);
    auto write = [&](const std::string& name, const Color& color) {
        auto bytes = graphics::encodePNG(filled(2, 2, color));
        std::FILE* f = std::fopen((folder / name).c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    };
    write("plain.png", Color::red());
    write("word.png", Color::red());
    write("word_ja.png", Color::blue());
    // The shared library now reads from the sandbox. The last line of the test points it back to
    // the bundle's pictures, without which later tests would not find theirs.
    graphics::ImageLibrary::shared().setRoot(folder);
    foundation::Config::shared().set("languages", Json::array({"ja"}));
    // There is no plain_ja.png, so the red plain picture is found. For word.png the _ja variant
    // exists and wins, which the blue channel shows.
    EXPECT_EQ(Helper::imageLocalizedNamed("plain.png").pixel(0, 0)[0], 255);
    EXPECT_EQ(Helper::imageLocalizedNamed("word.png").pixel(0, 0)[2], 255);
    // The colour is multiplied onto the language variant, not onto the plain picture: half grey
    // takes the blue channel from 255 to about 128.
    Image gray = Helper::imageLocalizedNamed("word.png", Color::white(0.5));
    EXPECT_NEAR(gray.pixel(0, 0)[2], 128, 2);
    EXPECT_TRUE(Helper::imageNamed("missing.png", Color::red()).empty());
    graphics::ImageLibrary::shared().setRoot(foundation::Bundle::main().resourcePath() / "images");
}

TEST_F(ImageHelpersTest, AViewRendersIntoAPictureAtTheScreensScale) {
    ui::View view(Rect(0, 0, 10, 5));
    view.setBackgroundColor(Color::green());
    Image shot = image::imageFromView(view);
    // The view measures 10 × 5 points and the screen's scale is 2, hence 20 × 10 pixels.
    EXPECT_EQ(shot.width(), 20);
    EXPECT_EQ(shot.height(), 10);
    EXPECT_EQ(shot.pixel(5, 5)[1], 255);
}

}  // namespace

/*
 * Draws small pictures through Context and compares the resulting pixels with values worked out by
 * hand. A typical test builds an Image with numbered or solid, sets state such as a transform,
 * clip, blend mode or fill, draws, and calls makeImage to read pixels back through at. Drawing
 * works in points and the checks in pixels, so the context's scale lies between the two. Exact
 * comparison is used where nothing should be rounded, and expectNear where premultiplied 8-bit
 * storage loses a step. Later tests cover the conversion to and from cairo surfaces and the sizes
 * cairo refuses.
 */
#include <cmath>
#include <string>

#include <cairo.h>

#include <gtest/gtest.h>

#include "platform/graphics/Context.h"
#include "support/PhotoFixtures.h"

using namespace graphics;

namespace {

// Holds channels as int rather than bytes so that they print as numbers, not characters, and
// subtract without wrapping.
struct Rgba {
    int r, g, b, a;
    bool operator==(const Rgba&) const = default;
};

// GoogleTest finds this operator by the argument's type and uses it to print the pixels of a
// failed comparison.
std::ostream& operator<<(std::ostream& out, const Rgba& p) {
    return out << '(' << p.r << ',' << p.g << ',' << p.b << ',' << p.a << ')';
}

// Copies the four bytes out, so the result stays valid after the image is gone, which matters
// where the image is a temporary. The coordinates are not checked here.
Rgba at(const Image& image, int x, int y) {
    const auto* p = image.pixel(x, y);
    return {p[0], p[1], p[2], p[3]};
}

// Uses EXPECT rather than ASSERT, so one wrong pixel reports all of its wrong channels along with
// the whole colour.
void expectNear(const Rgba& actual, const Rgba& expected, int tolerance, const char* what) {
    EXPECT_NEAR(actual.r, expected.r, tolerance) << what << ' ' << actual;
    EXPECT_NEAR(actual.g, expected.g, tolerance) << what << ' ' << actual;
    EXPECT_NEAR(actual.b, expected.b, tolerance) << what << ' ' << actual;
    EXPECT_NEAR(actual.a, expected.a, tolerance) << what << ' ' << actual;
}

// A small image whose every pixel is distinct: (x*40, y*40, 200, 255).
Image numbered(int w, int h) {
    Image image(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            auto* p = image.pixel(x, y);
            // The product fits a byte up to a coordinate of 6 (240). At 7 it would be 280 and wrap
            // to 24, so pictures made here must stay within seven pixels a side to keep to the
            // stated formula.
            p[0] = std::uint8_t(x * 40);
            p[1] = std::uint8_t(y * 40);
            p[2] = 200;
            p[3] = 255;
        }
    return image;
}

Image solid(int w, int h, Rgba c) {
    Image image(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            auto* p = image.pixel(x, y);
            p[0] = std::uint8_t(c.r), p[1] = std::uint8_t(c.g), p[2] = std::uint8_t(c.b),
            p[3] = std::uint8_t(c.a);
        }
    return image;
}

TEST(ContextTest, ImageContextsHaveTheirScaleInPixels) {
    // 10.5 points at scale 2 are 21 pixels and 4 points are 8. Dividing back by the image's scale
    // gives the fractional width again.
    Context context(Size{10.5, 4}, false, 2);
    EXPECT_EQ(context.pixelWidth(), 21);
    EXPECT_EQ(context.pixelHeight(), 8);
    Image image = context.makeImage();
    EXPECT_EQ(image.scale(), 2);
    EXPECT_DOUBLE_EQ(image.pointWidth(), 10.5);
    EXPECT_EQ(at(image, 0, 0), (Rgba{0, 0, 0, 0}));  // starts transparent
    Context opaque(Size{2, 2}, true, 1);
    EXPECT_EQ(at(opaque.makeImage(), 1, 1), (Rgba{0, 0, 0, 255}));
    // A scale of 0 asks for the screen's own scale.
    Context screen(Size{1, 1}, false, 0);
    EXPECT_EQ(screen.scale(), Context::screenScale());
}

// A frame-sized context (memory of its own from 2 MB up) starts as a small one does, draws
// alike, and what was made from it outlives it.
TEST(ContextTest, FrameSizedContextsStartClearAndDrawLikeSmallOnes) {
    for (bool opaque : {false, true}) {
        // Declared outside the inner block so that the context is destroyed before the pixels are
        // read. An image that merely pointed into the context's memory would be left dangling.
        Image image;
        {
            // 320x568 points at scale 2 are 640x1136 pixels, or 2,908,160 bytes at four a pixel,
            // above the 2,097,152 asserted next.
            Context context(Size{320, 568}, opaque, 2);
            ASSERT_GE(std::size_t(context.pixelWidth()) * std::size_t(context.pixelHeight()) * 4,
                      std::size_t(2) << 20);
            context.setFillColor(Color::rgb255(10, 20, 30));
            // In pixels this covers columns 200 to 239 and rows 1000 to 1019, so (239, 1019) is
            // its last pixel and column 240 the first one beyond it.
            context.fillRect(Rect(100, 500, 20, 10));
            image = context.makeImage();
        }
        const Rgba fresh = opaque ? Rgba{0, 0, 0, 255} : Rgba{0, 0, 0, 0};
        EXPECT_EQ(at(image, 0, 0), fresh) << opaque;
        EXPECT_EQ(at(image, 639, 1135), fresh) << opaque;
        EXPECT_EQ(at(image, 200, 1000), (Rgba{10, 20, 30, 255})) << opaque;
        EXPECT_EQ(at(image, 239, 1019), (Rgba{10, 20, 30, 255})) << opaque;
        EXPECT_EQ(at(image, 240, 1019), fresh) << opaque;
    }
}

TEST(ContextTest, FillsRectanglesInPoints) {
    Context context(Size{4, 4}, false, 2);
    context.setFillColor(Color::rgb255(10, 20, 30));
    // The rectangle spans points 1 to 3 across and 1 to 2 down, which at scale 2 is columns 2 to 5
    // and rows 2 to 3. The pixels checked are two opposite corners and a neighbour on the left and
    // below.
    context.fillRect(Rect(1, 1, 2, 1));
    Image image = context.makeImage();
    EXPECT_EQ(at(image, 2, 2), (Rgba{10, 20, 30, 255}));
    EXPECT_EQ(at(image, 5, 3), (Rgba{10, 20, 30, 255}));
    EXPECT_EQ(at(image, 1, 2), (Rgba{0, 0, 0, 0}));
    EXPECT_EQ(at(image, 2, 4), (Rgba{0, 0, 0, 0}));
}

TEST(ContextTest, StraightAlphaSurvivesPremultiplication) {
    Context context(Size{1, 1}, false, 1);
    // With half alpha, 200 is stored premultiplied as about 100 and divided back on reading, so a
    // rounding step of one is allowed.
    context.setFillColor(Color::rgb255(200, 100, 50, 0.5));
    context.fillRect(Rect(0, 0, 1, 1));
    expectNear(at(context.makeImage(), 0, 0), {200, 100, 50, 128}, 1, "half-transparent fill");
    // Drawing an image copies its straight colours, transparent pixels stay transparent.
    Image source = solid(2, 1, {90, 180, 30, 64});
    // This pixel keeps its colour bytes 90, 180 and 30 but has no alpha. Premultiplying makes them
    // 0, which is why it reads back as all zeros.
    source.pixel(1, 0)[3] = 0;
    Context copy(Size{2, 1}, false, 1);
    copy.setInterpolationQuality(InterpolationQuality::None);
    copy.drawImageInRect(source, Rect(0, 0, 2, 1));
    Image out = copy.makeImage();
    // At alpha 64 one stored step is worth about four straight levels (255 / 64), so rounding to
    // the nearest step can shift a colour by about two.
    expectNear(at(out, 0, 0), {90, 180, 30, 64}, 2, "quarter alpha");
    EXPECT_EQ(at(out, 1, 0), (Rgba{0, 0, 0, 0}));
}

// An image drawn again is drawn as it is now: a context keeps the last one it converted, and an
// image written since, or another of the same size, is not taken for it.
TEST(ContextTest, AnImageDrawnAgainShowsItsPixelsAsTheyAreNow) {
    Context context(Size{1, 1}, false, 1);
    context.setInterpolationQuality(InterpolationQuality::None);
    Image image = solid(1, 1, {200, 0, 0, 255});
    context.drawImageInRect(image, Rect(0, 0, 1, 1));
    EXPECT_EQ(at(context.makeImage(), 0, 0), (Rgba{200, 0, 0, 255}));
    // Writes in place, so the object and its size stay the same while the picture differs. A kept
    // conversion recognised by those alone would still show green as 0.
    image.pixel(0, 0)[1] = 100;
    context.drawImageInRect(image, Rect(0, 0, 1, 1));
    EXPECT_EQ(at(context.makeImage(), 0, 0), (Rgba{200, 100, 0, 255}));
    context.drawImageInRect(solid(1, 1, {0, 0, 50, 255}), Rect(0, 0, 1, 1));
    EXPECT_EQ(at(context.makeImage(), 0, 0), (Rgba{0, 0, 50, 255}));
    // The same pixels shared by a copy are the same picture.
    const Image copy = image;
    // The context last converted the blue picture, so this draw also shows that going back to
    // earlier pixels gives the right ones.
    context.drawImageInRect(copy, Rect(0, 0, 1, 1));
    EXPECT_EQ(at(context.makeImage(), 0, 0), (Rgba{200, 100, 0, 255}));
}

TEST(ContextTest, RoundedRectanglesHaveRoundCorners) {
    Context context(Size{20, 20}, false, 1);
    context.setFillColor(Color::white());
    context.fillRoundedRect(Rect(0, 0, 20, 20), 8);
    Image image = context.makeImage();
    EXPECT_EQ(at(image, 0, 0).a, 0);
    EXPECT_EQ(at(image, 19, 19).a, 0);
    // The arc's centre is (8, 8). The corner of this pixel nearest to it, (2, 2), is about 8.49
    // away and so outside the radius of 8. The farthest corner of pixel (3, 3) is about 7.07 away,
    // so that one is fully covered.
    EXPECT_EQ(at(image, 1, 1).a, 0);
    EXPECT_EQ(at(image, 10, 0).a, 255);
    EXPECT_EQ(at(image, 0, 10).a, 255);
    EXPECT_EQ(at(image, 10, 10).a, 255);
    EXPECT_EQ(at(image, 3, 3).a, 255);  // inside the arc of radius 8
}

TEST(ContextTest, MultiplyBlendMultipliesColours) {
    Context context(Size{2, 1}, false, 1);
    context.setFillColor(Color::rgb255(200, 100, 50));
    context.fillRect(Rect(0, 0, 2, 1));
    // The blend mode applies to drawing from here on, so the base colour had to be laid down first
    // with the default mode.
    context.setBlendMode(BlendMode::Multiply);
    context.setFillColor(Color::rgb255(128, 255, 0));
    context.fillRect(Rect(0, 0, 1, 1));
    Image image = context.makeImage();
    // Channels multiply as fractions of 255: 200 * 128 / 255 is about 100, 100 * 255 / 255 stays
    // 100, and 50 * 0 is 0.
    expectNear(at(image, 0, 0), {100, 100, 0, 255}, 1, "multiplied");
    EXPECT_EQ(at(image, 1, 0), (Rgba{200, 100, 50, 255}));
}

TEST(ContextTest, SourceAtopPaintsOnlyWhereTheDestinationIs) {
    // The tint of a button image: the colour lands only on the image's opaque pixels.
    Image icon = solid(2, 1, {255, 255, 255, 255});
    icon.pixel(1, 0)[3] = 0;
    Context context(Size{2, 1}, false, 1);
    context.drawImageInRect(icon, Rect(0, 0, 2, 1));
    context.setBlendMode(BlendMode::SourceAtop);
    context.setFillColor(Color::black().withAlpha(0.2));
    context.fillRect(Rect(0, 0, 2, 1));
    Image image = context.makeImage();
    // Black at 0.2 leaves 0.8 of the white beneath, 255 * 0.8 = 204, and the alpha stays that of
    // the destination.
    expectNear(at(image, 0, 0), {204, 204, 204, 255}, 1, "darkened");
    EXPECT_EQ(at(image, 1, 0).a, 0);
}

TEST(ContextTest, QuarterTurnsAndMirrorsMovePixelsExactly) {
    Image source = numbered(3, 2);
    struct Case {
        const char* name;
        int width, height;
        void (*transform)(Context&);
        // Where source pixel (x, y) lands.
        int (*toX)(int x, int y);
        // The functions give the expected place for a pixel, so the loop below checks all six
        // source pixels of a case and not just a corner.
        int (*toY)(int x, int y);
    } cases[] = {
        {"clockwise", 2, 3,
         [](Context& c) {
             // The call made last acts on the points first. The turn takes (x, y) to (-y, x) and
             // the shift makes it (2 - y, x), so the pixel centre (0.5, 0.5) lands at (1.5, 0.5),
             // in column 1 and row 0. Without the shift the picture would fall left of the canvas.
             c.translate(2, 0);
             c.rotate(M_PI / 2);
         },
         [](int, int y) { return 1 - y; }, [](int x, int) { return x; }},
        {"counter-clockwise", 2, 3,
         [](Context& c) {
             c.translate(0, 3);
             c.rotate(-M_PI / 2);
         },
         [](int, int y) { return y; }, [](int x, int) { return 2 - x; }},
        {"half turn", 3, 2,
         [](Context& c) {
             c.translate(3, 2);
             c.rotate(M_PI);
         },
         [](int x, int) { return 2 - x; }, [](int, int y) { return 1 - y; }},
        {"mirror", 3, 2,
         [](Context& c) {
             // Negating x sends the picture to -3 to 0, and the shift by its width brings it back,
             // so column 0 ends in column 2.
             c.translate(3, 0);
             c.scaleBy(-1, 1);
         },
         [](int x, int) { return 2 - x; }, [](int, int y) { return y; }},
        {"flip", 3, 2,
         [](Context& c) {
             c.translate(0, 2);
             c.scaleBy(1, -1);
         },
         [](int x, int) { return x; }, [](int, int y) { return 1 - y; }},
    };
    for (const auto& c : cases) {
        Context context(Size{double(c.width), double(c.height)}, false, 1);
        // Without interpolation a pixel is copied whole, which is what allows the exact comparison
        // after a turn.
        context.setInterpolationQuality(InterpolationQuality::None);
        c.transform(context);
        context.drawImageInRect(source, Rect(0, 0, 3, 2));
        Image out = context.makeImage();
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                EXPECT_EQ(at(out, c.toX(x, y), c.toY(x, y)), at(source, x, y))
                    << c.name << " " << x << "," << y;
    }
}

TEST(ContextTest, BitmapContextsAreYUpAndDrawImagesUpright) {
    Image source = numbered(3, 2);
    // The last argument says whether the bitmap has alpha: true here, false for the opaque one
    // below, where a half-transparent fill still leaves alpha at 255.
    auto bitmap = Context::bitmap(3, 2, true);
    bitmap->setInterpolationQuality(InterpolationQuality::None);
    bitmap->drawImage(source, Rect(0, 0, 3, 2));
    EXPECT_EQ(bitmap->makeImage().pixels(), source.pixels());
    // The same call in a y-down image context draws upside down, as on the platform.
    Context context(Size{3, 2}, false, 1);
    context.setInterpolationQuality(InterpolationQuality::None);
    context.drawImage(source, Rect(0, 0, 3, 2));
    // With two rows, upside down means that the top row shows source row 1.
    EXPECT_EQ(at(context.makeImage(), 0, 0), at(source, 0, 1));
    // An opaque bitmap stays opaque.
    auto opaque = Context::bitmap(1, 1, false);
    opaque->setFillColor(Color::white(1, 0.5));
    opaque->fillRect(Rect(0, 0, 1, 1));
    EXPECT_EQ(at(opaque->makeImage(), 0, 0).a, 255);
}

TEST(ContextTest, ClipsToAnImageMask) {
    // Mask: left column black (shows), right column white (hides).
    Image maskSource = solid(2, 2, {255, 255, 255, 255});
    // Writes three bytes of the left pixel in each row, turning its colour black and leaving its
    // alpha at 255. The mask thus has to come from the colour, since the alpha is the same in both
    // columns.
    for (int y = 0; y < 2; ++y)
        std::fill_n(maskSource.pixel(0, y), 3, 0);
    Image mask = Image::imageMask(maskSource);
    EXPECT_EQ(at(mask, 0, 0).a, 255);
    EXPECT_EQ(at(mask, 1, 0).a, 0);

    Context context(Size{4, 4}, false, 1);
    context.setInterpolationQuality(InterpolationQuality::None);
    // The two mask columns are stretched over four pixels, so columns 0 and 1 show and columns 2
    // and 3 are hidden. The clip limits drawing done after it, so it has to precede the fill.
    context.clipToMask(Rect(0, 0, 4, 4), mask);
    context.setFillColor(Color::red());
    context.fillRect(Rect(0, 0, 4, 4));
    Image out = context.makeImage();
    EXPECT_EQ(at(out, 0, 0), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(at(out, 1, 3), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(at(out, 2, 0).a, 0);
    EXPECT_EQ(at(out, 3, 3).a, 0);
}

TEST(ContextTest, MultiplyInsideTheShapeOfAnImage) {
    // Colouring an icon: draw it, clip to its own alpha, multiply a colour over it.
    Image icon = solid(2, 1, {255, 255, 255, 255});
    icon.pixel(1, 0)[3] = 0;
    Context context(Size{2, 1}, false, 1);
    context.setInterpolationQuality(InterpolationQuality::None);
    // Turns the y axis upwards for drawImage, which draws upside down in a y-down context.
    context.translate(0, 1);
    context.scaleBy(1, -1);
    // Multiplying over an empty canvas gives the source itself, so the icon arrives unchanged. For
    // the same reason the colour fill would paint the transparent pixel too if the clip below did
    // not keep it out.
    context.setBlendMode(BlendMode::Multiply);
    context.drawImage(icon, Rect(0, 0, 2, 1));
    context.clipToMask(Rect(0, 0, 2, 1), icon);
    context.setFillColor(Color::rgb255(0, 128, 255));
    context.fillRect(Rect(0, 0, 2, 1));
    Image out = context.makeImage();
    expectNear(at(out, 0, 0), {0, 128, 255, 255}, 1, "coloured");
    EXPECT_EQ(at(out, 1, 0).a, 0);
}

TEST(ContextTest, LinearGradientsAndTheirExtensions) {
    std::vector<GradientStop> stops{{0, Color::black()}, {1, Color::white()}};
    Context plain(Size{100, 1}, false, 1);
    // Without the two extension flags nothing is painted outside 20 to 80. Pixel 50 has its centre
    // at 50.5, which is 30.5 / 60 of the way, or about 130, within the tolerance of 128.
    plain.drawLinearGradient(stops, {20, 0}, {80, 0});
    Image a = plain.makeImage();
    EXPECT_EQ(at(a, 10, 0).a, 0);
    EXPECT_EQ(at(a, 90, 0).a, 0);
    EXPECT_NEAR(at(a, 50, 0).r, 128, 3);
    Context extended(Size{100, 1}, false, 1);
    // The flags extend the gradient before its start and after its end. Here the start stays bare
    // at pixel 10, while the end carries on in white to pixel 90.
    extended.drawLinearGradient(stops, {20, 0}, {80, 0}, false, true);
    Image b = extended.makeImage();
    EXPECT_EQ(at(b, 10, 0).a, 0);
    EXPECT_EQ(at(b, 90, 0), (Rgba{255, 255, 255, 255}));
}

TEST(ContextTest, RadialGradientHoleFadesOutward) {
    // The focus overlay: clear inside half the radius, white from the radius outwards.
    std::vector<GradientStop> stops{{0, Color::white(1, 0)}, {1, Color::white()}};
    Context context(Size{100, 100}, false, 1);
    // The ramp runs from radius 20 to 40. Pixel 65 has its centre about 15.5 away and is clear,
    // pixel 80 about 30.5 away is just over halfway, and pixel 95 and the corner at (2, 2) lie
    // past 40, where the extended end paints white.
    context.drawRadialGradient(stops, {50, 50}, 20, {50, 50}, 40, false, true);
    Image out = context.makeImage();
    EXPECT_EQ(at(out, 50, 50).a, 0);
    EXPECT_EQ(at(out, 65, 50).a, 0);
    EXPECT_NEAR(at(out, 80, 50).a, 128, 8);
    EXPECT_EQ(at(out, 95, 50), (Rgba{255, 255, 255, 255}));
    EXPECT_EQ(at(out, 2, 2), (Rgba{255, 255, 255, 255}));
}

TEST(ContextTest, AStretchedImageShowsNoSeamAtAFractionalScale) {
    // Caps of 3 points at 1.5 pixels a point: the parts meet inside a pixel unless their
    // edges are put on whole pixels.
    const Image source =
        solid(20, 20, {40, 90, 200, 255}).resizableImage({3, 3, 3, 3}, ResizingMode::Stretch);
    Context context(Size{40, 20}, false, 1.5);
    // At 1.5 pixels a point the rectangle covers 1.5 to 57 across and 1.5 to 27 down, so its whole
    // pixels are 2 to 56 and 2 to 26. The right cap would begin at point 35, which is pixel 52.5.
    // Two half-covered parts blended there reach a coverage of 0.75, not 1, and would show as a
    // seam.
    context.drawImageInRect(source, Rect(1, 1, 37, 17));
    const Image out = context.makeImage();
    // Every pixel wholly inside the drawn rectangle is fully covered.
    for (int y = 2; y < 27; ++y) {
        for (int x = 2; x < 57; ++x) {
            ASSERT_EQ(at(out, x, y).a, 255) << x << "," << y;
        }
    }
}

TEST(ContextTest, ResizableImagesKeepTheirCaps) {
    // 3×3: distinct corners, edges and centre; caps of one pixel.
    Image source = numbered(3, 3);
    Image resizable = source.resizableImage({1, 1, 1, 1}, ResizingMode::Stretch);
    EXPECT_TRUE(resizable.isResizable());
    EXPECT_FALSE(source.isResizable());
    Context context(Size{10, 6}, false, 1);
    context.setInterpolationQuality(InterpolationQuality::None);
    // The caps keep their one pixel, so the middle column stretches over columns 1 to 8 and the
    // middle row over rows 1 to 4. Pixels (5, 0) and (0, 3) show that an edge stretches along its
    // own direction alone.
    context.drawImageInRect(resizable, Rect(0, 0, 10, 6));
    Image out = context.makeImage();
    EXPECT_EQ(at(out, 0, 0), at(source, 0, 0));
    EXPECT_EQ(at(out, 9, 0), at(source, 2, 0));
    EXPECT_EQ(at(out, 0, 5), at(source, 0, 2));
    EXPECT_EQ(at(out, 9, 5), at(source, 2, 2));
    EXPECT_EQ(at(out, 5, 3), at(source, 1, 1));
    EXPECT_EQ(at(out, 5, 0), at(source, 1, 0));
    EXPECT_EQ(at(out, 0, 3), at(source, 0, 1));
    // Tiling repeats the middle instead of stretching it.
    Image striped = numbered(4, 1).resizableImage({0, 1, 0, 1}, ResizingMode::Tile);
    Context tiled(Size{8, 1}, false, 1);
    tiled.setInterpolationQuality(InterpolationQuality::None);
    tiled.drawImageInRect(striped, Rect(0, 0, 8, 1));
    Image t = tiled.makeImage();
    Image stripes = numbered(4, 1);
    // The caps take the first and last column, and the two middle source columns repeat three
    // times over the six between. Stretching would give 1, 1, 1, 2, 2, 2 there instead.
    int expectedColumn[8] = {0, 1, 2, 1, 2, 1, 2, 3};
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(at(t, x, 0), at(stripes, expectedColumn[x], 0)) << x;
    // The older stretchable form: one stretching column right of the left cap.
    Image stretchable = numbered(5, 1).stretchableImage(2, 0);
    // The right cap is what remains after the left cap and one stretching column: 5 - 2 - 1 = 2.
    EXPECT_EQ(stretchable.capInsets(), (EdgeInsets{0, 2, 0, 2}));
    Image retina = Image(10, 6, 2.0).stretchableImage(2, 1);  // 5 × 3 points
    // The caps are counted in points, not pixels: 5 - 2 - 1 = 2 on the right and 3 - 1 - 1 = 1 at
    // the bottom.
    EXPECT_EQ(retina.capInsets(), (EdgeInsets{1, 2, 1, 2}));
    EXPECT_EQ(retina.resizingMode(), ResizingMode::Stretch);
}

TEST(ContextTest, CropAndResize) {
    Image source = numbered(4, 3);
    // Five rows are asked for from row 1 of a picture of three, so the crop is cut to the two that
    // exist. One lying wholly outside, or with no width, gives an empty image.
    Image crop = source.cropped(1, 1, 2, 5);
    ASSERT_EQ(crop.width(), 2);
    ASSERT_EQ(crop.height(), 2);
    EXPECT_EQ(at(crop, 0, 0), at(source, 1, 1));
    EXPECT_EQ(at(crop, 1, 1), at(source, 2, 2));
    EXPECT_TRUE(source.cropped(10, 10, 2, 2).empty());
    EXPECT_TRUE(source.cropped(0, 0, 0, 2).empty());

    Image big = source.resized(8, 6, InterpolationQuality::None);
    ASSERT_EQ(big.width(), 8);
    // At twice the size, pixel (3, 5) comes from source pixel (1, 2), both halves rounded down.
    EXPECT_EQ(at(big, 3, 5), at(source, 1, 2));
    EXPECT_EQ(at(big, 7, 0), at(source, 3, 0));
    // Smooth resizing of a flat colour keeps it, edges included.
    Image flat = solid(7, 5, {30, 60, 90, 255}).resized(3, 2, InterpolationQuality::High);
    // A smoothing filter reaches beyond the picture at its border. If it mixed in transparent
    // pixels from there, the outer pixels would lose alpha, so the loop takes in the edges.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            expectNear(at(flat, x, y), {30, 60, 90, 255}, 1, "flat");
    EXPECT_TRUE(source.resized(0, 3).empty());
}

TEST(ContextTest, MaskedImageTakesTheMaskAlpha) {
    Image source = solid(4, 4, {10, 20, 30, 255});
    Image maskSource = solid(2, 2, {255, 255, 255, 255});
    // Blackens one pixel of the 2x2 mask. Stretched over 4x4, it shows the top left quarter, so
    // (1, 1) is kept while (2, 0) and (3, 3) go.
    std::fill_n(maskSource.pixel(0, 0), 3, 0);
    Image masked = source.masked(Image::imageMask(maskSource));
    EXPECT_EQ(at(masked, 0, 0), (Rgba{10, 20, 30, 255}));
    EXPECT_EQ(at(masked, 1, 1), (Rgba{10, 20, 30, 255}));
    EXPECT_EQ(at(masked, 2, 0).a, 0);
    EXPECT_EQ(at(masked, 3, 3).a, 0);
}

TEST(ContextTest, CurrentImageContextStack) {
    // Relies on no earlier test having left a context open, since the stack outlives a single
    // test.
    EXPECT_EQ(Context::current(), nullptr);
    EXPECT_TRUE(Context::imageFromCurrentImageContext().empty());
    Context::beginImageContext(Size{2, 2}, false, 1);
    Context* outer = Context::current();
    ASSERT_NE(outer, nullptr);
    outer->setFillColor(Color::blue());
    outer->fillRect(Rect(0, 0, 2, 2));
    Context::beginImageContext(Size{1, 1}, true, 3);
    EXPECT_NE(Context::current(), outer);
    // The inner context is one point at scale 3, hence three pixels. Taking its image does not
    // close it, so an end call is still needed for each begin.
    EXPECT_EQ(Context::imageFromCurrentImageContext().width(), 3);
    Context::endImageContext();
    EXPECT_EQ(Context::current(), outer);
    // The outer drawing is intact after the nested context has come and gone.
    EXPECT_EQ(at(Context::imageFromCurrentImageContext(), 1, 1), (Rgba{0, 0, 255, 255}));
    Context::endImageContext();
    EXPECT_EQ(Context::current(), nullptr);
    Context::endImageContext();  // unbalanced: harmless
}

TEST(ContextTest, SaveAndRestoreKeepStateAndAlphaApplies) {
    Context context(Size{2, 1}, false, 1);
    context.setFillColor(Color::red());
    context.save();
    // Colour, alpha and the shift are all changed after save, so a single restore has to bring
    // back all three. The pixels already drawn stay.
    context.setFillColor(Color::green());
    context.setAlpha(0.5);
    context.translate(1, 0);
    context.fillRect(Rect(0, 0, 1, 1));
    context.restore();
    context.restore();  // unbalanced: ignored
    EXPECT_EQ(context.fillColor(), Color::red());
    EXPECT_EQ(context.alpha(), 1);
    Image out = context.makeImage();
    // The shift moved the fill to column 1, so column 0 is still bare.
    EXPECT_EQ(at(out, 0, 0).a, 0);
    expectNear(at(out, 1, 0), {0, 255, 0, 128}, 1, "half green");
}

TEST(ContextTest, SurfaceConversionRoundTripsEveryAlpha) {
    // Every alpha with colours at the extremes and in between: premultiplying and back
    // loses only what 8 bits cannot hold at low alpha.
    Image source(256, 3);
    for (int a = 0; a < 256; ++a) {
        std::uint8_t rows[3][3] = {{255, 0, 128}, {17, 240, 99}, {1, 2, 254}};
        for (int y = 0; y < 3; ++y) {
            auto* p = source.pixel(a, y);
            p[0] = rows[y][0], p[1] = rows[y][1], p[2] = rows[y][2], p[3] = std::uint8_t(a);
        }
    }
    // The conversion premultiplies into a cairo surface and imageFromSurface divides back, so the
    // loss measured below is that of both steps together.
    auto surface = Context::surfaceFromImage(source);
    Image back = Context::imageFromSurface(surface.get(), 1.0);
    ASSERT_EQ(back.width(), 256);
    for (int a = 0; a < 256; ++a) {
        for (int y = 0; y < 3; ++y) {
            const auto* s = source.pixel(a, y);
            const auto* b = back.pixel(a, y);
            EXPECT_EQ(b[3], s[3]);
            if (a == 0) {
                // With no alpha the premultiplied colour is 0 and the original cannot be
                // recovered. Leaving the loop body here also keeps the division by a below from
                // dividing by zero.
                EXPECT_EQ(b[0] + b[1] + b[2], 0);
                continue;
            }
            // At alpha 10, for example, one stored step is worth 25.5 straight levels, and the
            // tolerance is 25 + 1 = 26.
            int tolerance = 255 / a + 1;  // one premultiplied step, scaled back up
            for (int c = 0; c < 3; ++c)
                ASSERT_NEAR(b[c], s[c], tolerance) << "alpha " << a << " channel " << c;
            // The tolerance is still 2 at full alpha, where nothing should be lost, so red is
            // compared exactly as well.
            if (a == 255) {
                EXPECT_EQ(b[0], s[0]);
            }
        }
    }
}

using testsupport::photos::halvesAlongLonger;

TEST(ContextTest, APictureLongerThanCanBeDrawnIsDrawnFromAReducedCopy) {
    // cairo makes no image surface past 32,767 pixels a side, and pixman draws nothing reduced
    // from one past about 32,000: the picture is drawn from a copy of 16,384 at most, measuring
    // as the picture does, and no refused surface is ever written.
    const struct {
        // The shorter side shrinks in proportion but not below one pixel: 3 * 16384 / 40000 is
        // about 1.2 and gives 1, and 1 * 16384 / 100000 is about 0.16 and is raised to 1.
        int width, height;
        int surfaceWidth, surfaceHeight;
    } cases[] = {
        {1, 60000, 1, 16384}, {100000, 1, 16384, 1}, {40000, 3, 16384, 1},
        {32767, 1, 16384, 1},  // the largest surface cairo makes, which pixman cannot reduce
        {16385, 2, 16384, 2}, {16384, 2, 16384, 2},  // the longest drawn as it is
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " × " + std::to_string(c.height));
        const Image picture = halvesAlongLonger(c.width, c.height);
        auto surface = Context::surfaceFromImage(picture);
        ASSERT_TRUE(surface);
        EXPECT_EQ(cairo_surface_status(surface.get()), CAIRO_STATUS_SUCCESS);
        EXPECT_EQ(cairo_image_surface_get_width(surface.get()), c.surfaceWidth);
        EXPECT_EQ(cairo_image_surface_get_height(surface.get()), c.surfaceHeight);
        // Drawn at a size a screen shows, the halves are where they belong.
        const bool wide = c.width >= c.height;
        const Size shown = wide ? Size{100, 1} : Size{1, 100};
        Context context(shown, false, 1);
        context.drawImageInRect(picture, Rect({0, 0}, shown));
        const Image drawn = context.makeImage();
        // Positions 10 and 90 of 100 are well away from the middle, where smoothing may mix the
        // red and the blue half.
        expectNear(wide ? at(drawn, 10, 0) : at(drawn, 0, 10), {255, 0, 0, 255}, 2, "first half");
        expectNear(wide ? at(drawn, 90, 0) : at(drawn, 0, 90), {0, 0, 255, 255}, 2, "second half");
    }
}

TEST(ContextTest, AContextLargerThanASurfaceMayBeDrawsNothingAndMakesNoPicture) {
    // One side is past cairo's limit in each size, so both axes are tried.
    for (const Size size : {Size{1, 60000}, Size{100000, 1}}) {
        Context context(size, false, 1);
        // A product of 0 means that at least one side is reported as 0. The drawing calls that
        // follow must cope with such a context and leave nothing behind.
        EXPECT_EQ(context.pixelWidth() * context.pixelHeight(), 0);
        context.setFillColor(Color::rgb255(255, 0, 0));
        context.fillRect({0, 0, size.width, size.height});
        context.drawImageInRect(halvesAlongLonger(4, 4), {0, 0, size.width, size.height});
        EXPECT_TRUE(context.makeImage().empty());
    }
    // A surface cairo refused is not filled.
    cairo_surface_t* refused = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 60000);
    // cairo answers an impossible size with a surface object in an error state, not with null, so
    // the status has to be asked for. That object is still released with cairo_surface_destroy at
    // the end.
    ASSERT_NE(cairo_surface_status(refused), CAIRO_STATUS_SUCCESS);
    // The picture has the very size that was asked of the surface, so it is the surface's error
    // state and not a mismatch in size that must make this return false.
    EXPECT_FALSE(Context::refillSurface(refused, halvesAlongLonger(1, 60000)));
    EXPECT_TRUE(Context::imageFromSurface(refused).empty());
    cairo_surface_destroy(refused);
}

}  // namespace

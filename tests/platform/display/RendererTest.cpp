/*
 * Renders small view trees to images and checks the pixels that come out. A test builds a tree,
 * often on a root from `box`, draws it with a Renderer's snapshot or Screenshot::capture, then
 * reads pixels with `at` and judges them with `near`, or compares the whole picture with a stored
 * reference. Tests about cached surfaces keep one Renderer over several snapshots, since the count
 * is read from it. Tests with a page, a camera or a caret must run the loop or advance the clock
 * before the picture they check. Shared application and keyboard settings are put back at the end
 * of the tests that change them.
 */
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include <gtest/gtest.h>

#include "platform/display/Renderer.h"
#include "platform/display/Screenshot.h"
#include "platform/foundation/Dispatch.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/ImageIO.h"
#include "platform/media/CaptureSession.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/CaptureVideoPreviewLayer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"
#include "support/Fixtures.h"
#include "support/Screenshots.h"
#include "support/ScriptedCamera.h"
#include "support/TestFixture.h"

namespace {

using graphics::Color;
using graphics::Image;

// Channels are int rather than bytes so that a failure message prints them as numbers; a stream
// would print a std::uint8_t as a character.
struct Rgba {
    int r, g, b, a;
};

// Coordinates are pixels of the image, not points: at scale 2 the point (15, 2.5) is read at (30,
// 5). There is no range check here, so callers must stay inside the image.
Rgba at(const Image& image, int x, int y) {
    const std::uint8_t* p = image.pixel(x, y);
    return {p[0], p[1], p[2], p[3]};
}

::testing::AssertionResult near(const Rgba& got, const Rgba& want, int tolerance = 3) {
    // Each channel is held to the tolerance by itself, alpha included. The default of 3 takes up
    // rounding in blending; a tolerance of 0 asks for the exact colour.
    if (std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
        std::abs(got.b - want.b) <= tolerance && std::abs(got.a - want.a) <= tolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "got (" << got.r << "," << got.g << "," << got.b << "," << got.a << ") want ("
           << want.r << "," << want.g << "," << want.b << "," << want.a << ")";
}

// The frame is in the coordinates of the view it will be added to, so the same numbers land
// elsewhere under another parent.
std::shared_ptr<ui::View> box(double x, double y, double w, double h, const Color& color) {
    auto view = std::make_shared<ui::View>(ui::Rect(x, y, w, h));
    view->setBackgroundColor(color);
    return view;
}

// A view class the renderer does not know: it draws itself through the hook.
class CrossView : public ui::View {
  public:
    using ui::View::View;
    void drawRect(const ui::Rect& rect) override {
        graphics::Context* context = graphics::Context::current();
        // The hook takes no context as an argument, so the renderer must have made one current
        // before calling it. A failure here returns from drawRect alone; the test goes on and then
        // fails on the pixel as well.
        ASSERT_NE(context, nullptr);
        context->setFillColor(Color::blue());
        // Fills the left half only. In a 20×20 view that is x from 0 to 10, enough to tell this
        // drawing from a background that would fill the whole view.
        context->fillRect(graphics::Rect(0, 0, rect.width() / 2, rect.height()));
        ++draws;
    }
    int draws = 0;
};

// The base fixture supplies what the tests below call: sandbox(), advance() and runUntil().
class RendererTest : public testsupport::Fixture {};

// At scale 2 the 20×10 root gives 40×20 pixels. Pixel (5, 5) is the point (2.5, 2.5), on the red
// root; pixel (30, 5) is the point (15, 2.5), inside the green child that starts at x = 10.
TEST_F(RendererTest, DrawsBackgroundsAtTheScaleOnAWhiteGround) {
    auto root = box(0, 0, 20, 10, Color::red());
    root->addSubview(box(10, 0, 10, 10, Color::green()));
    display::Renderer renderer;
    Image image = renderer.snapshot(*root, 2);
    ASSERT_EQ(image.width(), 40);
    ASSERT_EQ(image.height(), 20);
    EXPECT_TRUE(near(at(image, 5, 5), {255, 0, 0, 255}));
    EXPECT_TRUE(near(at(image, 30, 5), {0, 255, 0, 255}));

    // With no background of its own, the view lets the ground show: opaque white by default, fully
    // transparent when the last argument is false.
    auto clear = std::make_shared<ui::View>(ui::Rect(0, 0, 4, 4));
    EXPECT_TRUE(near(at(renderer.snapshot(*clear, 1), 1, 1), {255, 255, 255, 255}));
    EXPECT_TRUE(near(at(renderer.snapshot(*clear, 1, false), 1, 1), {0, 0, 0, 0}));
}

// Each case: a red child at (10,10) 20×20 on a white 40×40 root, changed one way, and the
// colour expected at one pixel (scale 1).
struct ChildCase {
    // Serves both as the failure message and, with other characters turned into underscores, as
    // the test's name, so two cases must still differ after that change.
    const char* name;
    // Runs once the child is in the root and before the snapshot, so it may add subviews, change
    // the layer or move the child.
    std::function<void(ui::View& root, ui::View& child)> change;
    // Counted from the root's corner, not the child's: the untouched child covers 10 to 30 both
    // ways.
    int x, y;
    Rgba expected;
};

class ChildCases : public RendererTest, public ::testing::WithParamInterface<ChildCase> {};

TEST_P(ChildCases, RendersAsExpected) {
    auto root = box(0, 0, 40, 40, Color::white());
    auto child = box(10, 10, 20, 20, Color::red());
    root->addSubview(child);
    // The tree is built afresh for every case, so a change made here cannot leak into the next
    // one.
    GetParam().change(*root, *child);
    display::Renderer renderer;
    Image image = renderer.snapshot(*root, 1);
    EXPECT_TRUE(near(at(image, GetParam().x, GetParam().y), GetParam().expected))
        << GetParam().name;
}

// The pixels are picked where a wrong result gives another colour. Moved by 15, the child spans x
// from 25, so x = 12 turns white. Scaled by 1.8 about its centre at 20, it reaches 18 each way,
// from 2 to 38, so x = 3 turns red. With a corner radius of 8 the arc's centre is (18, 18), and
// the middle of pixel (11, 11) lies about 9.2 from it, outside the curve.
const ChildCase kChildCases[] = {
    {"plain", [](ui::View&, ui::View&) {}, 20, 20, {255, 0, 0, 255}},
    {"hidden", [](ui::View&, ui::View& c) { c.setHidden(true); }, 20, 20, {255, 255, 255, 255}},
    {"half alpha", [](ui::View&, ui::View& c) { c.setAlpha(0.5); }, 20, 20, {255, 128, 128, 255}},
    {"alpha groups the subtree",
     [](ui::View&, ui::View& c) {
         // The blue box hides the red child completely, so the group at half alpha over white
         // gives (128, 128, 255). Were alpha applied to each view in turn, red would show through
         // and give about (128, 64, 192).
         c.addSubview(box(0, 0, 20, 20, Color::blue()));
         c.setAlpha(0.5);
     },
     20,
     20,
     {128, 128, 255, 255}},
    {"translated",
     [](ui::View&, ui::View& c) { c.setTransform(ui::AffineTransform::makeTranslation(15, 0)); },
     12,
     20,
     {255, 255, 255, 255}},
    {"scaled about the centre",
     [](ui::View&, ui::View& c) { c.setTransform(ui::AffineTransform::makeScale(1.8, 1.8)); },
     3,
     20,
     {255, 0, 0, 255}},
    {"subview outside drawn without clipping",
     [](ui::View&, ui::View& c) { c.addSubview(box(22, 0, 5, 5, Color::blue())); },
     34,
     12,
     {0, 0, 255, 255}},
    {"subview outside clipped",
     [](ui::View&, ui::View& c) {
         // The box spans x from 32 to 37 and y from 10 to 15 in the root, past the child's right
         // edge at 30, so pixel (34, 12) belongs to it and not to the child.
         c.addSubview(box(22, 0, 5, 5, Color::blue()));
         c.setClipsToBounds(true);
     },
     34,
     12,
     {255, 255, 255, 255}},
    {"bounds origin scrolls the content",
     [](ui::View&, ui::View& c) {
         // Blue fills the lower half of the content, rows 10 to 20. Unscrolled, the pixel at y =
         // 12 would be the child's row 2 and red.
         c.addSubview(box(0, 10, 20, 10, Color::blue()));
         // With the bounds starting at 10, the child's top edge shows content row 10, so root row
         // 12 shows content row 12, which is blue.
         c.setBounds(ui::Rect(0, 10, 20, 20));
     },
     20,
     12,
     {0, 0, 255, 255}},
    {"border over the subviews",
     [](ui::View&, ui::View& c) {
         // Covers the child to its edges, so green at x = 11 shows that the border is drawn after
         // the subviews; it runs inside the edge, from x = 10 to 13.
         c.addSubview(box(0, 0, 20, 20, Color::blue()));
         c.layer().setBorderWidth(3);
         c.layer().setBorderColor(Color::green());
     },
     11,
     20,
     {0, 255, 0, 255}},
    {"corner radius leaves the corner",
     [](ui::View&, ui::View& c) { c.layer().setCornerRadius(8); },
     11,
     11,
     {255, 255, 255, 255}},
    {"unknown class draws through its hook",
     [](ui::View&, ui::View& c) {
         // The hook fills the child's left half, x from 10 to 20 in the root; pixel 12 is in it.
         c.addSubview(std::make_shared<CrossView>(ui::Rect(0, 0, 20, 20)));
     },
     12,
     20,
     {0, 0, 255, 255}},
};

// The last argument names each case from its text instead of its index.
INSTANTIATE_TEST_SUITE_P(Views, ChildCases, ::testing::ValuesIn(kChildCases), [](const auto& info) {
    std::string name;
    // GoogleTest accepts only letters, digits and underscores here, so "half alpha" becomes
    // "half_alpha".
    for (const char* p = info.param.name; *p; ++p)
        name += std::isalnum(*p) ? *p : '_';
    return name;
});

// Aspect fit turns the square picture into 20×20 in the middle of the 40×20 view, x from 10 to 30:
// x = 20 is blue and x = 3 is still the white root.
TEST_F(RendererTest, ImagesFollowTheContentModeAndAreCachedWhileShown) {
    Image image(2, 2);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 2; ++x) {
            std::uint8_t* p = image.pixel(x, y);
            p[0] = 0, p[1] = 0, p[2] = 255, p[3] = 255;
        }
    }
    auto root = box(0, 0, 40, 20, Color::white());
    auto imageView = std::make_shared<ui::ImageView>(ui::Rect(0, 0, 40, 20));
    imageView->setImage(image);
    imageView->setContentMode(ui::ContentMode::ScaleAspectFit);
    root->addSubview(imageView);
    display::Renderer renderer;
    Image shot = renderer.snapshot(*root, 1);
    EXPECT_TRUE(near(at(shot, 20, 10), {0, 0, 255, 255}));
    EXPECT_TRUE(near(at(shot, 3, 10), {255, 255, 255, 255}));
    EXPECT_EQ(renderer.cachedSurfaceCount(), 1u);
    // Drawing the same picture again must find its surface, not add a second one.
    renderer.snapshot(*root, 1);
    EXPECT_EQ(renderer.cachedSurfaceCount(), 1u);
    imageView->removeFromSuperview();
    // The surface need not go in the first frame without the picture; the count is checked after
    // two such frames.
    renderer.snapshot(*root, 1);
    renderer.snapshot(*root, 1);
    EXPECT_EQ(renderer.cachedSurfaceCount(), 0u);
}

// Before the first frame the pictures still in their files are decoded on a worker too: those
// of the image views and buttons shown, not those of a hidden view, a button's other states or
// a picture decoded already; a single one is left to the frame.
TEST_F(RendererTest, PicturesAFrameDrawsAreHandedToAWorkerToDecode) {
    const auto folder = testsupport::makeTemporaryFolder("renderer-decode-ahead");
    const auto file = (folder / "picture.png").string();
    // The real size must match the 3×2 announced to decodedOnFirstUse below, which is told the
    // size before the file is decoded.
    const auto bytes = graphics::encodePNG(Image(3, 2));
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // Each call gives a picture with a decode state of its own, though all name one file. A copy
    // handed to a view shares that state, which is why the checks below can ask the local pictures
    // what happened to those in the tree.
    auto picture = [&file] { return Image::decodedOnFirstUse(file, 3, 2); };
    auto root = box(0, 0, 40, 40, Color::white());
    auto shownView = std::make_shared<ui::ImageView>(ui::Rect(0, 0, 10, 10));
    auto hiddenView = std::make_shared<ui::ImageView>(ui::Rect(10, 0, 10, 10));
    auto button = std::make_shared<ui::Button>(ui::Rect(0, 10, 10, 10));
    auto decodedView = std::make_shared<ui::ImageView>(ui::Rect(10, 10, 10, 10));
    const Image shown = picture(), hidden = picture(), background = picture(), pressed = picture(),
                decoded = picture();
    shownView->setImage(shown);
    hiddenView->setImage(hidden);
    hiddenView->setHidden(true);
    button->setBackgroundImage(background, ui::ControlStateNormal);
    button->setBackgroundImage(pressed, ui::ControlStateHighlighted);
    // Decoded before the tree is scanned, so this view has nothing left for the worker.
    decoded.decode();
    decodedView->setImage(decoded);
    // The pointers are converted to one type because a braced list in a range-for needs all its
    // elements alike.
    for (const auto& view :
         {std::shared_ptr<ui::View>(shownView), std::shared_ptr<ui::View>(hiddenView),
          std::shared_ptr<ui::View>(button), std::shared_ptr<ui::View>(decodedView)})
        root->addSubview(view);

    display::Renderer::decodeAhead(*root);
    // The decoding runs on another thread; asked before it is idle, the states below would depend
    // on timing.
    foundation::dispatch::waitForGlobalIdle();
    EXPECT_FALSE(shown.isDecodePending());
    EXPECT_FALSE(background.isDecodePending());
    // Still pending after the worker is idle means that it was never handed over, not that it is
    // late.
    EXPECT_TRUE(hidden.isDecodePending());
    EXPECT_TRUE(pressed.isDecodePending());

    // A tree with a single pending picture: it stays pending, as there is no gain in a worker for
    // one picture that the frame can decode itself.
    auto alone = box(0, 0, 10, 10, Color::white());
    auto single = std::make_shared<ui::ImageView>(ui::Rect(0, 0, 10, 10));
    const Image only = picture();
    single->setImage(only);
    alone->addSubview(single);
    display::Renderer::decodeAhead(*alone);
    foundation::dispatch::waitForGlobalIdle();
    EXPECT_TRUE(only.isDecodePending());
    // Some pictures are still undecoded and their file goes here, so nothing may draw or decode
    // them after this line.
    std::filesystem::remove_all(folder);
}

// A camera fills the buffer of its frame before again for the next one, and a frame may
// differ from the one before only where the cache's sample of pixels does not look: each is
// drawn as it is, and the surface of the one before takes it rather than a new one.
TEST_F(RendererTest, APictureFilledAgainInTheSameBufferIsDrawnAnew) {
    constexpr int kSide = 64;
    // Takes `reuse` by value and moves it on, so the buffer can be taken over when the caller
    // gives up its own handle. The new image starts with unset pixels, hence the loop writes all
    // four channels of each one.
    auto filled = [](Image reuse, std::uint8_t red) {
        auto image = Image::uninitialised(kSide, kSide, 1.0, std::move(reuse));
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                std::uint8_t* p = image.pixel(x, y);
                p[0] = 0, p[1] = 0, p[2] = 255, p[3] = 255;
            }
        // One pixel the sample of every 61st byte does not reach.
        image.pixel(kSide / 2, kSide / 2)[0] = red;
        // With rows packed at 4 bytes a pixel, pixel (32, 32) starts at byte (32·64 + 32)·4 =
        // 8320. The multiples of 61 nearest to it are 8296 and 8357, so neither changed byte is
        // sampled.
        image.pixel(kSide / 2, kSide / 2)[2] = 0;
        return image;
    };
    auto root = box(0, 0, kSide, kSide, Color::white());
    auto imageView = std::make_shared<ui::ImageView>(ui::Rect(0, 0, kSide, kSide));
    root->addSubview(imageView);
    display::Renderer renderer;
    // Empty for the first frame, which therefore has no buffer to fill again; later frames get the
    // one before.
    Image spare;
    for (int frame = 0; frame < 4; ++frame) {
        // 40, 90, 140 and 190: far enough apart to tell frames from one another, and within a
        // byte.
        const std::uint8_t red = std::uint8_t(40 + 50 * frame);
        Image image = filled(std::move(spare), red);
        imageView->setImage(image);
        // Drops the local handle, so that the view's is the one left in the test while the frame
        // is drawn.
        image = Image();
        Image shot = renderer.snapshot(*root, 1);
        // No tolerance, so a surface left over from the previous frame, 50 away in red, cannot
        // pass.
        EXPECT_TRUE(near(at(shot, kSide / 2, kSide / 2), {red, 0, 0, 255}, 0)) << frame;
        // Four frames are drawn, so a surface kept for each would break this limit by the third.
        EXPECT_LE(renderer.cachedSurfaceCount(), 2u);
        // The picture is taken back from the view and the view emptied, in that order, which
        // leaves `spare` as the test's handle on the buffer for the next frame.
        spare = imageView->image();
        imageView->setImage(Image());
    }
}

TEST_F(RendererTest, LabelTextIsDrawnInItsColourAndCentredVertically) {
    auto root = box(0, 0, 100, 40, Color::white());
    auto label = std::make_shared<ui::Label>(ui::Rect(0, 0, 100, 40));
    label->setText(std::string("MMMM"));
    label->setTextColor(Color::red());
    label->setFont(graphics::Font::boldSystemFont(20));
    root->addSubview(label);
    display::Renderer renderer;
    Image shot = renderer.snapshot(*root, 1);
    // -1 stands for no ink found. Rows are scanned downwards, so the first hit sets the top and
    // the last one the bottom.
    int redTop = -1, redBottom = -1;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            Rgba p = at(shot, x, y);
            // Counts strongly red pixels and passes over the pale ones where a letter's edge
            // blends into the white.
            if (p.r > 200 && p.g < 60 && p.b < 60) {
                if (redTop < 0)
                    redTop = y;
                redBottom = y;
            }
        }
    }
    // Needed before the bounds below: with no ink redBottom would be -1 and pass its check.
    ASSERT_GE(redTop, 0) << "no text drawn";
    EXPECT_GT(redTop, 5);
    EXPECT_LT(redBottom, 35);
}

// A text set smaller to fit its label is centred as it is drawn: as high as the same text set in
// the smaller size from the start.
TEST_F(RendererTest, ALabelSetSmallerToFitIsCentredAsDrawn) {
    // Draws a label with a fresh renderer, so nothing cached for one label serves the other, and
    // returns the first and last rows with ink, or (-1, -1) if there is none. At scale 2 a shift
    // of half a point moves the rows by one.
    auto inkRows = [](const std::shared_ptr<ui::Label>& label) {
        auto root = box(0, 0, 100, 40, Color::white());
        root->addSubview(label);
        display::Renderer renderer;
        const Image shot = renderer.snapshot(*root, 2);
        int top = -1, bottom = -1;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                if (at(shot, x, y).r < 128) {
                    if (top < 0)
                        top = y;
                    bottom = y;
                }
        return std::pair(top, bottom);
    };
    auto shrunk = std::make_shared<ui::Label>(ui::Rect(0, 0, 60, 40));
    shrunk->setText(std::string("MMMM"));
    shrunk->setFont(graphics::Font::boldSystemFont(20));
    shrunk->setAdjustsFontSizeToFitWidth(true);
    shrunk->setMinimumScaleFactor(0.5);
    // Read after the text, font and minimum scale are set, as the size depends on them.
    const double size = shrunk->fittingFontSize();
    // If the text fitted at 20, both labels would be alike from the start and the comparison would
    // show nothing.
    ASSERT_LT(size, 20);
    auto small = std::make_shared<ui::Label>(ui::Rect(0, 0, 60, 40));
    small->setText(std::string("MMMM"));
    small->setFont(graphics::Font::boldSystemFont(size));
    const auto expected = inkRows(small);
    // Two blank labels would both give (-1, -1) and compare equal, so one must be known to have
    // ink.
    ASSERT_GE(expected.first, 0) << "no text drawn";
    EXPECT_EQ(inkRows(shrunk), expected);
}

// A small screen: a coloured ground, a label, and a button with a bordered, rounded
// background, compared with its reference (LIRVANE_UPDATE_SCREENSHOTS=1 rewrites it).
TEST_F(RendererTest, SmallScreenMatchesItsReference) {
    auto root = box(0, 0, 160, 120, Color::rgb255(240, 240, 250));
    auto label = std::make_shared<ui::Label>(ui::Rect(10, 10, 140, 30));
    label->setText(std::string("Lirvane"));
    label->setFont(graphics::Font::boldSystemFont(22));
    label->setTextAlignment(graphics::TextAlignment::Center);
    label->setTextColor(Color::rgb255(40, 40, 60));
    root->addSubview(label);
    auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
    button->setFrame(ui::Rect(30, 60, 100, 40));
    button->setTitle(std::string("Follow"), 0);
    button->setTitleColor(Color::white(), 0);
    button->setBackgroundColor(Color::rgb255(30, 120, 220));
    button->layer().setCornerRadius(8);
    button->layer().setBorderWidth(2);
    button->layer().setBorderColor(Color::rgb255(10, 60, 140));
    root->addSubview(button);

    // At scale 2 the 160×120 root makes a 320×240 picture, the size the reference must have.
    Image shot = display::Screenshot::capture(*root, 2);
    EXPECT_TRUE(testsupport::matchesScreenshot(shot, "small_screen.png"));
}

TEST_F(RendererTest, AWebViewShowsItsPageThroughItsDrawHook) {
    auto root = box(0, 0, 200, 100, Color::white());
    auto webView = std::make_shared<ui::WebView>(ui::Rect(0, 0, 200, 100));
    root->addSubview(webView);
    display::Renderer renderer;
    // Takes a new snapshot at each call, so the same count can be made before and after the page
    // loads.
    auto darkPixels = [&] {
        Image shot = renderer.snapshot(*root, 1);
        long dark = 0;
        for (int y = 0; y < shot.height(); ++y) {
            for (int x = 0; x < shot.width(); ++x)
                dark += at(shot, x, y).r < 100 ? 1 : 0;
        }
        return dark;
    };
    // Nothing dark may be there before the page, so what is counted later comes from the page.
    EXPECT_EQ(darkPixels(), 0);
    webView->loadHTMLString("<h1>Title</h1><p>Some words</p>", std::nullopt);
    // Loading ends in a later turn of the loop; a snapshot taken straight after the call could
    // still be blank.
    ASSERT_TRUE(runUntil([&] { return !webView->isLoading(); }));
    EXPECT_GT(darkPixels(), 50);
}

TEST_F(RendererTest, ACameraPreviewFillsItsHolderAndZoomsAboutItsCentre) {
    // A frame red on its left half, blue on its right half, twice as wide as high.
    graphics::Image frame(80, 40);
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 80; ++x) {
            auto* p = frame.pixel(x, y);
            p[0] = x < 40 ? 255 : 0;
            p[1] = 0;
            p[2] = x < 40 ? 0 : 255;
            p[3] = 255;
        }
    }
    auto [device, camera] = testsupport::ScriptedCamera::install();
    // Set before the session starts, so the first frame it delivers is already this one.
    camera->setFrame(frame);
    auto session = media::CaptureSession::create();
    ASSERT_TRUE(session->addInput(device));
    session->startRunning();
    // One frame interval on the clock lets the running session deliver a frame before the layer is
    // made.
    advance(session->frameInterval());

    auto layer = ui::CaptureVideoPreviewLayer::layerWithSession(session);
    // Filling a 40×40 square with an 80×40 frame keeps its scale at 1 and cuts 20 pixels from each
    // side. Frame columns 20 to 60 show, so the edge at column 40 falls at x = 20.
    layer->setVideoGravity(ui::LayerVideoGravity::ResizeAspectFill);
    layer->setVideoOrientation(ui::CaptureVideoOrientation::LandscapeRight);
    advance(0.1);
    layer->setFrame(ui::Rect(0, 0, 40, 40));
    auto holder = std::make_shared<ui::View>(ui::Rect(0, 0, 40, 40));
    // Under the zoom below the layer spans 160, from -60 to 100; clipping keeps it to the holder.
    holder->setClipsToBounds(true);
    holder->addSubview(layer);
    auto shot = display::Screenshot::capture(*holder, 1);
    EXPECT_EQ(shot.pixel(2, 20)[0], 255);
    EXPECT_EQ(shot.pixel(2, 20)[2], 0);
    EXPECT_EQ(shot.pixel(37, 20)[2], 255);
    // Half the picture's width shows: the edge between the halves is in the middle.
    EXPECT_EQ(shot.pixel(17, 20)[0], 255);
    // Pixel 17 shows frame column 37 and pixel 22 column 42: close to the edge, yet clear of any
    // smoothing across it.
    EXPECT_EQ(shot.pixel(22, 20)[2], 255);

    // Zoomed four times about the centre, the edge stays in the middle and each half
    // takes its side.
    layer->layer().setAffineTransform(ui::AffineTransform::makeScale(4, 4));
    // Pixel 17 now lies 2.5/4, about 0.6, left of the centre in the unzoomed layer, still on red.
    // A zoom about the left corner would move the edge to x = 80 and leave the whole holder red.
    shot = display::Screenshot::capture(*holder, 1);
    EXPECT_EQ(shot.pixel(17, 20)[0], 255);
    EXPECT_EQ(shot.pixel(22, 20)[2], 255);
    EXPECT_EQ(shot.pixel(37, 20)[2], 255);
    session->stopRunning();
}

TEST_F(RendererTest, ASliderDrawsItsTrackToEitherSideOfTheThumb) {
    auto slider = std::make_shared<ui::Slider>(ui::Rect(0, 0, 200, 30));
    slider->setValue(0.5);
    auto shot = display::Screenshot::capture(*slider, 1);
    // These point into `shot`, so they are good only until it is assigned again further down. Row
    // 15 is the middle of the slider, and x = 100 is where the value 0.5 puts the thumb.
    const auto* minimum = shot.pixel(20, 15);
    const auto* maximum = shot.pixel(180, 15);
    const auto* thumb = shot.pixel(100, 15);
    EXPECT_GT(minimum[2], 200);
    EXPECT_LT(minimum[0], 60);
    // The grey of the track past the thumb, far from both the blue side and the white thumb.
    EXPECT_NEAR(maximum[0], 182, 3);
    EXPECT_EQ(thumb[0], 255);
    // With images: the thumb's picture where the value puts it.
    graphics::Image dot(10, 10);
    // 10×10 pixels of 4 bytes, filled in one run through the data instead of by row and column.
    for (int i = 0; i < 100; ++i) {
        auto* p = dot.data() + i * 4;
        p[0] = 250, p[1] = 0, p[2] = 0, p[3] = 255;
    }
    slider->setThumbImage(dot, ui::ControlStateNormal);
    // At 0 the picture stands against the left end, x from 0 to 10, so its middle is at x = 5.
    slider->setValue(0);
    shot = display::Screenshot::capture(*slider, 1);
    // The plain thumb has 255 in red, so an exact 250 shows that the picture took its place.
    EXPECT_EQ(shot.pixel(5, 15)[0], 250);
    EXPECT_EQ(shot.pixel(5, 15)[1], 0);
}

TEST_F(RendererTest, ScreenshotWriterRefusesEmptyImagesAndUnwritablePaths) {
    EXPECT_FALSE(display::Screenshot::writePNG(Image(), sandbox() / "empty.png"));
    // The writer does not make missing folders: the path's parents do not exist, and it reports
    // failure.
    EXPECT_FALSE(
        display::Screenshot::writePNG(Image(2, 2), sandbox() / "missing" / "dir" / "x.png"));
    ASSERT_TRUE(display::Screenshot::writePNG(Image(2, 2), sandbox() / "ok.png"));
    auto back = graphics::decodeImageFile(sandbox() / "ok.png");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->width(), 2);
    // After a successful write no partial file may stay beside the finished one.
    EXPECT_FALSE(std::filesystem::exists(sandbox() / "ok.png.part"));
}

// A bar right under the shown status bar carries its background up behind it (the top edge
// of its picture, else its tint); a plain bar, a hidden bar, a bar lower down and a hidden
// status bar leave the strip to whatever lies beneath.
TEST_F(RendererTest, ABarUnderTheStatusBarCarriesItsBackgroundUpBehindIt) {
    // One application object serves the whole process, so the status bar's state outlasts the test
    // unless it is put back.
    auto& application = ui::Application::sharedApplication();
    application.setStatusBarHidden(false);
    // Pink at the top edge, darker below: the strip takes the edge, not an average.
    graphics::Context picture({320, 44}, true, 1);
    picture.drawLinearGradient({{0, Color::rgb255(232, 120, 145)}, {1, Color::rgb255(120, 40, 60)}},
                               {0, 0}, {0, 44});
    const Image pink = picture.makeImage();
    const Rgba ground{240, 240, 240, 255};

    // In a navigation stack.
    auto window = std::make_shared<ui::Window>(ui::Rect(0, 0, 320, 568));
    auto first = std::make_shared<ui::ViewController>();
    first->view()->setBackgroundColor(Color::white(240 / 255.0));
    auto navigation = std::make_shared<ui::NavigationController>(first);
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
    // Lays the tree out first, since the changes between calls move bars and views, then reads the
    // middle of the 20-point strip above the bar.
    auto strip = [&] {
        ui::View::layoutPendingViews();
        navigation->view()->layoutIfNeeded();
        return at(display::Screenshot::capture(*window, 1), 160, 10);
    };
    EXPECT_TRUE(near(strip(), ground)) << "a plain bar";
    navigation->navigationBar()->setBarTintColor(Color::rgb255(20, 90, 200));
    EXPECT_TRUE(near(strip(), {20, 90, 200, 255})) << "a tinted bar";
    // The tint from the step before is still set, so pink here also shows that the picture goes
    // before the tint.
    navigation->navigationBar()->setBackgroundImage(pink, ui::BarMetrics::Default);
    EXPECT_TRUE(near(strip(), {232, 120, 145, 255})) << "a bar with a picture";
    auto next = std::make_shared<ui::ViewController>();
    next->view()->setBackgroundColor(Color::black());
    // Pushed without animation, so the capture shows the new screen in place and not on its way.
    navigation->pushViewController(next, false);
    EXPECT_TRUE(near(strip(), {232, 120, 145, 255})) << "the next screen of the stack";
    navigation->setNavigationBarHidden(true, false);
    // The strip falls back to the top screen's own background, black since the push.
    EXPECT_TRUE(near(strip(), {0, 0, 0, 255})) << "a hidden bar";

    // Bars of a screen's own.
    struct Case {
        const char* what;
        double barTop;
        bool statusBarHidden;
        // Whether the strip should take the top edge of the bar's picture; otherwise the root's
        // grey shows there.
        bool strip;
    };
    const Case cases[] = {
        {"right under the status bar", 20, false, true},
        {"under a hidden status bar", 20, true, false},
        {"lower down", 100, false, false},
    };
    for (const auto& c : cases) {
        application.setStatusBarHidden(c.statusBarHidden);
        auto root = box(0, 0, 320, 200, Color::white(240 / 255.0));
        auto bar = std::make_shared<ui::NavigationBar>(ui::Rect(0, c.barTop, 320, 44));
        bar->setBackgroundImage(pink, ui::BarMetrics::Default);
        root->addSubview(bar);
        display::Renderer renderer;
        const Image shot = renderer.snapshot(*root, 1);
        // Five points above the bar: y = 15 for a bar at 20 and y = 95 for one at 100.
        EXPECT_TRUE(near(at(shot, 160, static_cast<int>(c.barTop) - 5),
                         c.strip ? Rgba{232, 120, 145, 255} : ground))
            << c.what;
    }
    application.setStatusBarHidden(false);
}

// The caret placed before the "i" of "Outside" stands between the "s" and the "i" and leaves
// both whole: the word still reads "Outside".
TEST_F(RendererTest, TheCaretBeforeANarrowLetterLeavesItWhole) {
    // The keyboard is shared by the whole process, so this is set back at the end.
    ui::Keyboard::shared().setPhysical(true);
    auto root = box(0, 0, 120, 40, Color::white());
    auto field = std::make_shared<ui::TextField>(ui::Rect(10, 5, 100, 30));
    field->setText(std::string("Outside"));
    field->setTextColor(Color::rgb255(30, 30, 40));
    root->addSubview(field);
    ASSERT_TRUE(field->becomeFirstResponder());
    // Four letters, "Outs", stand before the caret; a length of 0 makes it a caret and not a
    // selection.
    field->setSelectedRange({4, 0});
    ASSERT_TRUE(field->isCaretShown());
    const Image lit = display::Screenshot::capture(*root, 2);
    EXPECT_TRUE(testsupport::matchesScreenshot(lit, "caret_before_i.png"));
    // The other half of the blink shows the word alone: the caret's pixels are the only ones
    // that differ, two columns of them, and the word has no ink there (none an eye sees: a
    // letter's edge may fade into them by a sixteenth at most).
    advance(ui::TextInput::kCaretBlinkSeconds);
    ASSERT_FALSE(field->isCaretShown());
    const Image unlit = display::Screenshot::capture(*root, 2);
    // Starting from opposite ends makes the span negative when no column differs, so a caret that
    // was not drawn fails the check for 2.
    int first = lit.width(), last = -1, inked = 0;
    for (int x = 0; x < lit.width(); ++x) {
        bool differs = false;
        // With no tolerance, any change at all between the two pictures marks the column as the
        // caret's.
        for (int y = 0; y < lit.height(); ++y)
            differs = differs || !near(at(lit, x, y), at(unlit, x, y), 0);
        if (!differs)
            continue;
        first = std::min(first, x);
        last = std::max(last, x);
        // Looks at the unlit picture, where the caret cannot hide a letter's ink. 16 of 255 is the
        // sixteenth allowed above.
        for (int y = 0; y < unlit.height(); ++y)
            inked += !near(at(unlit, x, y), {255, 255, 255, 255}, 16);
    }
    // Two pixels at scale 2 are a caret one point wide. As this is the span from first to last, a
    // stray change elsewhere in the picture would widen it and fail too.
    EXPECT_EQ(last - first + 1, 2);
    EXPECT_EQ(inked, 0);
    field->resignFirstResponder();
    ui::Keyboard::shared().setPhysical(false);
}

}  // namespace

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <sstream>
#include <utility>

#include "UiTestSupport.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/media/CaptureDevice.h"
#include "platform/media/CaptureSession.h"
#include "platform/ui/CaptureVideoPreviewLayer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "support/ScriptedCamera.h"

namespace {

graphics::Image halves(int w, int h) {
    graphics::Image image(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            auto* p = image.pixel(x, y);
            p[0] = x < w / 2 ? 255 : 0;
            p[1] = 0;
            p[2] = x < w / 2 ? 0 : 255;
            p[3] = 255;
        }
    }
    return image;
}

using O = ui::CaptureVideoOrientation;

// Where the upright picture's (x, y) comes from, as (column, row) of a w × h frame.
std::pair<int, int> sourceOf(O o, bool front, int w, int h, int x, int y) {
    const bool swaps = o == O::Portrait || o == O::PortraitUpsideDown;
    if (front)
        x = (swaps ? h : w) - 1 - x;
    switch (o) {
        case O::Portrait:
            return {y, h - 1 - x};
        case O::PortraitUpsideDown:
            return {w - 1 - y, x};
        case O::LandscapeLeft:
            return {w - 1 - x, h - 1 - y};
        case O::LandscapeRight:
            break;
    }
    return {x, y};
}

// A camera of one side whose session runs, and a layer of it.
struct Preview {
    std::shared_ptr<testsupport::ScriptedCamera> camera =
        std::make_shared<testsupport::ScriptedCamera>();
    std::shared_ptr<media::CaptureSession> session = media::CaptureSession::create();
    std::shared_ptr<ui::CaptureVideoPreviewLayer> layer;

    explicit Preview(bool front) {
        auto device = std::make_shared<media::CaptureDevice>(
            "cam", "Camera",
            front ? media::CaptureDevicePosition::Front : media::CaptureDevicePosition::Back,
            camera);
        EXPECT_TRUE(session->addInput(device));
        layer = ui::CaptureVideoPreviewLayer::layerWithSession(session);
    }
};

// The screen's scale for a test, put back after it.
struct ScreenScale {
    double before = ui::Screen::mainScreen().scale();
    explicit ScreenScale(double scale) { ui::Screen::mainScreen().setScale(scale); }
    ~ScreenScale() { ui::Screen::mainScreen().setScale(before); }
};

graphics::Image noiseFrame(int w, int h, unsigned seed) {
    std::mt19937 random(seed);
    auto image = graphics::Image::uninitialised(w, h);
    for (int i = 0; i < w * h; ++i) {
        auto* p = image.data() + std::size_t(i) * 4;
        p[0] = std::uint8_t(random()), p[1] = std::uint8_t(random()), p[2] = std::uint8_t(random());
        p[3] = 255;
    }
    return image;
}

// Channel c of the upright frame sampled bilinearly at the centre of the picture's pixel
// (x, y), for a picture of `out` pixels showing `region` of the upright frame.
double sampled(const graphics::Image& frame, O o, bool front, ui::Rect region, ui::Size out, int x,
               int y, int c) {
    const int w = frame.width(), h = frame.height();
    const bool swaps = o == O::Portrait || o == O::PortraitUpsideDown;
    const int uw = swaps ? h : w, uh = swaps ? w : h;
    const double u =
        std::clamp(region.x() + (x + 0.5) * region.width() / out.width - 0.5, 0.0, double(uw - 1));
    const double v = std::clamp(region.y() + (y + 0.5) * region.height() / out.height - 0.5, 0.0,
                                double(uh - 1));
    const int u0 = int(u), v0 = int(v), u1 = std::min(u0 + 1, uw - 1),
              v1 = std::min(v0 + 1, uh - 1);
    auto p = [&](int px, int py) {
        const auto [sx, sy] = sourceOf(o, front, w, h, px, py);
        return double(frame.pixel(sx, sy)[c]);
    };
    const double fu = u - u0, fv = v - v0;
    return (p(u0, v0) * (1 - fu) + p(u1, v0) * fu) * (1 - fv) +
           (p(u0, v1) * (1 - fu) + p(u1, v1) * fu) * fv;
}

class CaptureVideoPreviewLayerTest : public uitest::UiFixture {};

TEST_F(CaptureVideoPreviewLayerTest, ShowsEachFrameOfARunningSessionThirtyTimesASecond) {
    auto [device, camera] = testsupport::ScriptedCamera::install();
    camera->setFrame(halves(640, 480));
    auto session = media::CaptureSession::create();
    ASSERT_TRUE(session->addInput(device));
    auto layer = ui::CaptureVideoPreviewLayer::layerWithSession(session);
    EXPECT_DOUBLE_EQ(session->frameInterval(), 1.0 / 30.0);
    EXPECT_TRUE(layer->image().empty());

    session->startRunning();
    for (int i = 0; i < 30; ++i)
        advance(1.0 / 30.0);
    EXPECT_EQ(layer->framesShown(), 30u);
    // Upright for portrait.
    EXPECT_EQ(layer->image().width(), 480);
    EXPECT_EQ(layer->image().height(), 640);

    // Stopped, the picture freezes on the last frame.
    session->stopRunning();
    advance(1);
    EXPECT_EQ(layer->framesShown(), 30u);
    EXPECT_FALSE(layer->image().empty());

    // A layer made later starts with the newest frame; a gone layer is no longer told.
    auto second = ui::CaptureVideoPreviewLayer::layerWithSession(session);
    EXPECT_EQ(second->framesShown(), 1u);
    layer.reset();
    session->startRunning();
    advance(1.0 / 30.0);
    EXPECT_EQ(second->framesShown(), 2u);
}

TEST_F(CaptureVideoPreviewLayerTest, AspectFillCoversTheLayer) {
    auto [device, camera] = testsupport::ScriptedCamera::install();
    camera->setFrame(halves(80, 40));
    auto session = media::CaptureSession::create();
    ASSERT_TRUE(session->addInput(device));
    session->startRunning();
    advance(session->frameInterval());

    auto layer = ui::CaptureVideoPreviewLayer::layerWithSession(session);
    layer->setVideoGravity(ui::LayerVideoGravity::ResizeAspectFill);
    layer->setFrame(ui::Rect(0, 0, 40, 40));
    EXPECT_EQ(layer->contentMode(), ui::ContentMode::ScaleAspectFill);
    EXPECT_EQ(layer->imageRect(), ui::Rect(0, -20, 40, 80));
    // Laid out, the layer shows only the part of the frame that covers it.
    layer->layoutIfNeeded();
    EXPECT_EQ(layer->imageRect(), ui::Rect(0, 0, 40, 40));
    EXPECT_EQ(layer->image().size(), ui::Size(40, 40));
}

TEST_F(CaptureVideoPreviewLayerTest, FramesAreTurnedForTheOrientationAndMirroredForTheFront) {
    // A 3 × 2 frame whose pixels are numbered in their red channel, row by row.
    graphics::Image frame(3, 2);
    for (int i = 0; i < 6; ++i) {
        auto* p = frame.data() + i * 4;
        p[0] = std::uint8_t(i), p[1] = 0, p[2] = 0, p[3] = 255;
    }
    auto reds = [](const graphics::Image& image) {
        std::vector<int> out;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                out.push_back(image.pixel(x, y)[0]);
        return out;
    };
    const struct {
        ui::CaptureVideoOrientation orientation;
        bool front;
        std::vector<int> expected;
    } cases[] = {
        {ui::CaptureVideoOrientation::Portrait, false, {3, 0, 4, 1, 5, 2}},
        {ui::CaptureVideoOrientation::PortraitUpsideDown, false, {2, 5, 1, 4, 0, 3}},
        {ui::CaptureVideoOrientation::LandscapeRight, false, {0, 1, 2, 3, 4, 5}},
        {ui::CaptureVideoOrientation::LandscapeLeft, false, {5, 4, 3, 2, 1, 0}},
        {ui::CaptureVideoOrientation::Portrait, true, {0, 3, 1, 4, 2, 5}},
        {ui::CaptureVideoOrientation::LandscapeRight, true, {2, 1, 0, 5, 4, 3}},
        {ui::CaptureVideoOrientation::PortraitUpsideDown, true, {5, 2, 4, 1, 3, 0}},
        {ui::CaptureVideoOrientation::LandscapeLeft, true, {3, 4, 5, 0, 1, 2}},
    };
    for (const auto& c : cases) {
        Preview preview(c.front);
        preview.camera->setFrame(frame);
        auto& [camera, session, layer] = preview;
        layer->setVideoOrientation(c.orientation);
        session->startRunning();
        advance(session->frameInterval());
        EXPECT_EQ(reds(layer->image()), c.expected) << int(c.orientation) << c.front;
        session->stopRunning();
    }
}

// Frames of sizes that are and are not multiples of the blocks a quarter turn is done in, one
// after another (so each is written into the buffer of the one before): every pixel lands
// where the orientation and the mirror put it, and no pixel of an earlier frame stays.
TEST_F(CaptureVideoPreviewLayerTest, EveryPixelOfEachFrameLandsWhereTheOrientationPutsIt) {
    // Each pixel carries its place in red and green and the frame's number in blue.
    auto numbered = [](int w, int h, int number) {
        auto image = graphics::Image::uninitialised(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                auto* p = image.pixel(x, y);
                p[0] = std::uint8_t(x), p[1] = std::uint8_t(y), p[2] = std::uint8_t(number);
                p[3] = 255;
            }
        return image;
    };
    // The larger two span many of the blocks a quarter turn goes in, and end inside one.
    for (const auto& [w, h] :
         {std::pair{16, 12}, std::pair{20, 18}, std::pair{9, 7}, std::pair{4, 4}, std::pair{1, 5},
          std::pair{150, 70}, std::pair{70, 150}})
        for (const O o : {O::Portrait, O::PortraitUpsideDown, O::LandscapeRight, O::LandscapeLeft})
            for (const bool front : {false, true}) {
                Preview preview(front);
                auto& [camera, session, layer] = preview;
                layer->setVideoOrientation(o);
                session->startRunning();
                for (int number = 1; number <= 3; ++number) {
                    camera->setFrame(numbered(w, h, number));
                    advance(session->frameInterval());
                    const graphics::Image& shown = layer->image();
                    const bool swaps = o == O::Portrait || o == O::PortraitUpsideDown;
                    ASSERT_EQ(shown.width(), swaps ? h : w);
                    ASSERT_EQ(shown.height(), swaps ? w : h);
                    int wrong = 0;
                    for (int y = 0; y < shown.height(); ++y)
                        for (int x = 0; x < shown.width(); ++x) {
                            const auto [sx, sy] = sourceOf(o, front, w, h, x, y);
                            const auto* p = shown.pixel(x, y);
                            wrong += p[0] != sx || p[1] != sy || p[2] != number || p[3] != 255;
                        }
                    EXPECT_EQ(wrong, 0) << w << "x" << h << " orientation " << int(o)
                                        << (front ? " front" : " back") << " frame " << number;
                }
                session->stopRunning();
            }
}

}  // namespace

namespace {

// A layer of a size shows the part of the frame its gravity shows, made at the pixels it covers
// (the part itself when the layer is larger, half of it when much smaller), each pixel the
// bilinear sample of the upright frame at its centre; placed over the layer as the whole frame
// would be. Every orientation, each side's camera, odd sizes and both screen scales.
TEST_F(CaptureVideoPreviewLayerTest, ALayerOfASizeShowsWhatItsGravityShowsAtThePixelsItCovers) {
    using G = ui::LayerVideoGravity;
    const struct {
        int uprightWidth, uprightHeight;  // the frame turned upright
        ui::Size layer;
        double scale;
        G gravity;
        ui::Size picture;    // pixels
        ui::Rect region;     // of the upright frame
        ui::Rect imageRect;  // in the layer, as the whole frame would be placed
    } cases[] = {
        // Reduced by 1.5, the middle of the frame's length.
        {30, 40, {20, 20}, 1, G::ResizeAspectFill, {20, 20}, {0, 5, 30, 30}, {0, 0, 20, 20}},
        // Odd sizes at scale 2, reduced by 1.15.
        {31,
         41,
         {13, 11},
         2,
         G::ResizeAspectFill,
         {26, 22},
         {0, 7.3846, 31, 26.2308},
         {0, 0, 13, 11}},
        // Larger than the frame: the part shown, pixel for pixel, from a whole pixel.
        {30, 41, {50, 50}, 1, G::ResizeAspectFill, {30, 30}, {0, 5, 30, 30}, {0, 0, 50, 50}},
        // Much smaller: half the part shown.
        {30, 40, {7, 7}, 2, G::ResizeAspectFill, {15, 15}, {0, 5, 30, 30}, {0, 0, 7, 7}},
        // The whole frame stretched, each side on its own.
        {30, 40, {20, 10}, 1, G::Resize, {20, 20}, {0, 0, 30, 40}, {0, 0, 20, 10}},
        // The whole frame fitted: pixel for pixel at scale 2.
        {30, 40, {20, 20}, 2, G::ResizeAspect, {30, 40}, {0, 0, 30, 40}, {2.5, 0, 15, 20}},
        // Fitted and reduced.
        {27, 36, {20, 20}, 1, G::ResizeAspect, {15, 20}, {0, 0, 27, 36}, {2.5, 0, 15, 20}},
        // Fitted and reduced by more than half: half the frame.
        {33, 45, {20, 20}, 1, G::ResizeAspect, {17, 23}, {0, 0, 33, 45}, {2.6667, 0, 14.6667, 20}},
    };
    unsigned seed = 1;
    for (const auto& c : cases)
        for (const O o : {O::Portrait, O::PortraitUpsideDown, O::LandscapeRight, O::LandscapeLeft})
            for (const bool front : {false, true}) {
                ScreenScale scale(c.scale);
                const bool swaps = o == O::Portrait || o == O::PortraitUpsideDown;
                const auto frame = noiseFrame(swaps ? c.uprightHeight : c.uprightWidth,
                                              swaps ? c.uprightWidth : c.uprightHeight, seed++);
                Preview preview(front);
                preview.camera->setFrame(frame);
                auto& layer = preview.layer;
                layer->setVideoOrientation(o);
                layer->setVideoGravity(c.gravity);
                layer->setFrame(ui::Rect(0, 0, c.layer.width, c.layer.height));
                preview.session->startRunning();
                advance(preview.session->frameInterval());
                std::ostringstream what;
                what << c.uprightWidth << "x" << c.uprightHeight << " in " << c.layer.width << "x"
                     << c.layer.height << "@" << c.scale << " gravity " << int(c.gravity)
                     << " orientation " << int(o) << (front ? " front" : " back");
                const graphics::Image& shown = layer->image();
                ASSERT_EQ(shown.width(), int(c.picture.width)) << what.str();
                ASSERT_EQ(shown.height(), int(c.picture.height)) << what.str();
                // A picture of whole pixels may differ from the frame's proportions by a part
                // of one.
                const ui::Rect placed = layer->imageRect();
                constexpr double kWithinAPixel = 0.25;
                EXPECT_NEAR(placed.x(), c.imageRect.x(), kWithinAPixel) << what.str();
                EXPECT_NEAR(placed.y(), c.imageRect.y(), kWithinAPixel) << what.str();
                EXPECT_NEAR(placed.width(), c.imageRect.width(), kWithinAPixel) << what.str();
                EXPECT_NEAR(placed.height(), c.imageRect.height(), kWithinAPixel) << what.str();
                const bool copied =
                    c.region.width() == c.picture.width && c.region.height() == c.picture.height;
                int wrong = 0;
                for (int y = 0; y < shown.height(); ++y)
                    for (int x = 0; x < shown.width(); ++x)
                        for (int ch = 0; ch < 4; ++ch) {
                            const double want =
                                sampled(frame, o, front, c.region, c.picture, x, y, ch);
                            const int got = shown.pixel(x, y)[ch];
                            // Pixel for pixel the frame's own values; else within the
                            // rounding of weights in 128ths.
                            wrong += copied ? got != want : std::abs(got - want) > 2.5;
                        }
                EXPECT_EQ(wrong, 0) << what.str();
            }
}

// The picture follows the layer's size, the screen's scale, the gravity, the orientation and a
// zoom, also of a session that stopped (the last frame made again, not counted as a new one).
TEST_F(CaptureVideoPreviewLayerTest, ThePictureIsMadeAgainWhenWhatItShowsChanges) {
    ScreenScale scale(2);
    Preview preview(false);
    auto& [camera, session, layer] = preview;
    camera->setFrame(noiseFrame(40, 30, 7));  // 30 × 40 upright
    layer->setVideoGravity(ui::LayerVideoGravity::ResizeAspectFill);
    layer->setFrame(ui::Rect(0, 0, 10, 10));
    session->startRunning();
    advance(session->frameInterval());
    session->stopRunning();
    const auto shown = layer->framesShown();
    auto size = [&] { return std::pair{layer->image().width(), layer->image().height()}; };
    EXPECT_EQ(size(), (std::pair{20, 20}));

    layer->setFrame(ui::Rect(0, 0, 12, 6));
    layer->layoutIfNeeded();
    EXPECT_EQ(size(), (std::pair{24, 12}));
    EXPECT_EQ(layer->imageRect(), ui::Rect(0, 0, 12, 6));

    ui::Screen::mainScreen().setScale(1);
    layer->setVideoGravity(ui::LayerVideoGravity::ResizeAspect);
    // 30 × 40 fitted into 12 × 6 is 4.5 × 6, reduced by more than half: half the frame.
    EXPECT_EQ(size(), (std::pair{15, 20}));
    layer->setVideoOrientation(ui::CaptureVideoOrientation::LandscapeRight);
    EXPECT_EQ(size(), (std::pair{20, 15}));
    EXPECT_EQ(layer->framesShown(), shown);

    // Zoomed three times, the layer covers three times the pixels; the next frame has them.
    layer->layer().setAffineTransform(ui::AffineTransform::makeScale(3, 3));
    session->startRunning();
    advance(session->frameInterval());
    EXPECT_EQ(size(), (std::pair{24, 18}));
    EXPECT_EQ(layer->framesShown(), shown + 1);
}

// The picture is made at the scale it is shown at: the screen's, which is the window's (on a
// desktop 768 pixels high the window is 432 × 768 pixels, 1.35 a point), and made again at once
// when that changes, also for a session that stopped.
TEST_F(CaptureVideoPreviewLayerTest, ThePictureIsMadeAtTheScaleOfTheWindowShowingIt) {
    ScreenScale scale(1.35);
    Preview preview(false);
    auto& [camera, session, layer] = preview;
    camera->setFrame(noiseFrame(960, 720, 5));  // 720 × 960 upright
    layer->setVideoGravity(ui::LayerVideoGravity::ResizeAspectFill);
    layer->setFrame(ui::Rect(0, 44, 320, 320));
    session->startRunning();
    advance(session->frameInterval());
    session->stopRunning();
    const auto shown = layer->framesShown();
    // 320 points are 432 pixels: the middle 720 × 720 of the frame, reduced to them.
    EXPECT_EQ(layer->image().width(), 432);
    EXPECT_EQ(layer->image().height(), 432);
    EXPECT_DOUBLE_EQ(layer->image().scale(), 1.35);

    int announced = 0;
    auto observation = foundation::NotificationCenter::defaultCenter().observe(
        ui::UIScreenModeDidChangeNotification, &ui::Screen::mainScreen(),
        [&](const foundation::Notification&) { ++announced; });
    struct Case {
        double scale;
        int width;  // of the picture, pixels
    };
    const Case cases[] = {
        {2.0, 640},  // the phone's pixels: 720 reduced by 1.125
        {1.5, 480},
        {1.0, 360},  // reduced by 2 at most: half the frame, drawn smaller
        {0.5, 360},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scale);
        ui::Screen::mainScreen().setScale(c.scale);
        EXPECT_EQ(layer->image().width(), c.width);
        EXPECT_EQ(layer->image().height(), c.width);
    }
    EXPECT_EQ(announced, 4);
    // The same scale again announces nothing, and a scale of no size is refused.
    ui::Screen::mainScreen().setScale(0.5);
    ui::Screen::mainScreen().setScale(0);
    EXPECT_EQ(announced, 4);
    EXPECT_EQ(ui::Screen::mainScreen().scale(), 0.5);
    EXPECT_EQ(layer->framesShown(), shown);
}

}  // namespace

namespace {

// A running preview fills the buffers of the pictures it showed before rather than taking
// fresh memory for each frame.
TEST_F(CaptureVideoPreviewLayerTest, FramesReuseThePicturesBuffers) {
    ScreenScale scale(2);
    Preview preview(false);
    preview.camera->setFrame(noiseFrame(96, 72, 3));
    preview.layer->setVideoGravity(ui::LayerVideoGravity::ResizeAspectFill);
    preview.layer->setFrame(ui::Rect(0, 0, 32, 32));
    preview.session->startRunning();
    std::set<const std::uint8_t*> buffers;
    for (int i = 0; i < 10; ++i) {
        advance(preview.session->frameInterval());
        buffers.insert(std::as_const(*preview.layer).image().data());
    }
    EXPECT_EQ(preview.layer->framesShown(), 10u);
    EXPECT_EQ(preview.layer->image().width(), 64);
    EXPECT_LE(buffers.size(), 2u);
}

}  // namespace

namespace {

// Under opaque bars in front, only the rows of the picture that show between them are made
// from each frame (with the bars' edges, which may land between pixels, and a row to spare each
// side); the rows behind the bars keep what they
// held, and a bar taken away lets its rows be made again from the next frame on.
TEST_F(CaptureVideoPreviewLayerTest, OnlyTheRowsThatShowAreMadeAgain) {
    ScreenScale scale(1);
    auto window = std::make_shared<ui::Window>(ui::Rect(0, 0, 100, 200));
    window->setHidden(false);
    Preview preview(false);
    auto& [camera, session, layer] = preview;
    layer->setVideoGravity(ui::LayerVideoGravity::Resize);
    layer->setVideoOrientation(O::LandscapeRight);
    layer->setFrame(ui::Rect(0, 0, 100, 100));
    window->addSubview(layer);
    auto bar = [](const ui::Rect& frame) {
        auto view = std::make_shared<ui::View>(frame);
        view->setBackgroundColor(graphics::Color::black());
        return view;
    };
    auto top = bar(ui::Rect(0, 0, 100, 20));
    auto bottom = bar(ui::Rect(0, 70, 100, 50));
    window->addSubview(top);
    window->addSubview(bottom);
    // A frame of one colour each time, reduced to the layer's 100 × 100 pixels.
    auto plain = [](std::uint8_t value) {
        return graphics::Image(200, 200, std::vector<std::uint8_t>(200 * 200 * 4, value));
    };
    session->startRunning();
    // The first two fill each of the two buffers whole.
    camera->setFrame(plain(10));
    advance(session->frameInterval());
    camera->setFrame(plain(20));
    advance(session->frameInterval());
    camera->setFrame(plain(30));
    advance(session->frameInterval());
    auto rowValue = [&](int y) { return int(layer->image().pixel(50, y)[0]); };
    // Two points of each bar's edge count as showing, and a row more each side.
    EXPECT_EQ(rowValue(0), 10);
    EXPECT_EQ(rowValue(16), 10);
    EXPECT_EQ(rowValue(17), 30);
    EXPECT_EQ(rowValue(50), 30);
    EXPECT_EQ(rowValue(72), 30);
    EXPECT_EQ(rowValue(73), 10);
    EXPECT_EQ(rowValue(99), 10);

    // Without the lower bar, the next frame is made down to the bottom.
    bottom->removeFromSuperview();
    camera->setFrame(plain(40));
    advance(session->frameInterval());
    camera->setFrame(plain(50));
    advance(session->frameInterval());
    EXPECT_EQ(rowValue(16), 10);
    EXPECT_EQ(rowValue(17), 50);
    EXPECT_EQ(rowValue(74), 50);
    EXPECT_EQ(rowValue(99), 50);
    session->stopRunning();
}

}  // namespace

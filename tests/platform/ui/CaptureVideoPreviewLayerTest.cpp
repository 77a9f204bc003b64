#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "platform/media/CaptureDevice.h"
#include "platform/media/CaptureSession.h"
#include "platform/ui/CaptureVideoPreviewLayer.h"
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
        auto camera = std::make_shared<testsupport::ScriptedCamera>();
        camera->setFrame(frame);
        auto device = std::make_shared<media::CaptureDevice>(
            "cam", "Camera",
            c.front ? media::CaptureDevicePosition::Front : media::CaptureDevicePosition::Back,
            camera);
        auto session = media::CaptureSession::create();
        ASSERT_TRUE(session->addInput(device));
        auto layer = ui::CaptureVideoPreviewLayer::layerWithSession(session);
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
    using O = ui::CaptureVideoOrientation;
    // Where the output's (x, y) comes from, as (column, row) of a w × h frame.
    auto from = [](O o, bool front, int w, int h, int x, int y) {
        const bool swaps = o == O::Portrait || o == O::PortraitUpsideDown;
        if (front)
            x = (swaps ? h : w) - 1 - x;
        switch (o) {
            case O::Portrait:
                return std::pair{y, h - 1 - x};
            case O::PortraitUpsideDown:
                return std::pair{w - 1 - y, x};
            case O::LandscapeLeft:
                return std::pair{w - 1 - x, h - 1 - y};
            case O::LandscapeRight:
                break;
        }
        return std::pair{x, y};
    };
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
                auto camera = std::make_shared<testsupport::ScriptedCamera>();
                auto device = std::make_shared<media::CaptureDevice>(
                    "cam", "Camera",
                    front ? media::CaptureDevicePosition::Front
                          : media::CaptureDevicePosition::Back,
                    camera);
                auto session = media::CaptureSession::create();
                ASSERT_TRUE(session->addInput(device));
                auto layer = ui::CaptureVideoPreviewLayer::layerWithSession(session);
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
                            const auto [sx, sy] = from(o, front, w, h, x, y);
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

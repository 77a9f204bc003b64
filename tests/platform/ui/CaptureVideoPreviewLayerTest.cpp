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
    EXPECT_EQ(layer->image().width(), 640);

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
    EXPECT_EQ(layer->imageRect(), ui::Rect(-20, 0, 80, 40));
}

}  // namespace

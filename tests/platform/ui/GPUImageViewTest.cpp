/*
 * Sends frames from a GPUImagePicture to a GPUImageView and checks that the view's image becomes
 * the frame. Delivery may come after processImage returns, so the tests run the loop before they
 * look.
 */
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "platform/gpu/GPUImagePicture.h"
#include "platform/ui/GPUImageView.h"

using namespace ui;

namespace {

class GPUImageViewTest : public uitest::UiFixture {};

TEST_F(GPUImageViewTest, APipelinesFrameBecomesThePictureOnTheMainThread) {
    auto view = std::make_shared<GPUImageView>(Rect(0, 0, 320, 320));
    EXPECT_EQ(view->contentMode(), ContentMode::ScaleAspectFit);
    std::vector<std::uint8_t> pixels(4 * 2 * 4, 0);
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = 200;
        pixels[i + 3] = 255;
    }
    auto picture = std::make_shared<GPUImagePicture>(graphics::Image(4, 2, pixels));
    picture->addTarget(view);
    picture->processImage();
    ASSERT_TRUE(runUntil([&] { return !view->image().empty(); }));
    EXPECT_EQ(view->image().width(), 4);
    EXPECT_EQ(view->image().height(), 2);
    EXPECT_EQ(view->image(), graphics::Image(4, 2, pixels));
}

TEST_F(GPUImageViewTest, AFrameForAViewThatIsGoneIsDropped) {
    auto view = std::make_shared<GPUImageView>(Rect(0, 0, 10, 10));
    auto picture = std::make_shared<GPUImagePicture>(graphics::Image(2, 2));
    picture->addTarget(view);
    picture->processImage();
    // The picture must let go of the view first; otherwise its target list could keep the view
    // alive after the reset and the weak pointer would not expire.
    picture->removeAllTargets();
    std::weak_ptr<GPUImageView> weak = view;
    view.reset();
    advance(1);
    EXPECT_TRUE(weak.expired());
}

}  // namespace

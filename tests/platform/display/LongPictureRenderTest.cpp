// Pictures longer than a drawing surface may be (cairo makes none past 32,767 pixels a side)
// reach the window whole: an image view showing one, and the photo picker framing one.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "platform/display/Renderer.h"
#include "platform/graphics/ImageIO.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/ImagePickerCropViewController.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "support/PhotoFixtures.h"
#include "support/TestFixture.h"

namespace {

using graphics::Image;

using testsupport::photos::halvesAlongLonger;

class LongPictureRenderTest : public testsupport::Fixture {};

TEST_F(LongPictureRenderTest, AnImageViewShowsAPictureLongerThanASurfaceMayBe) {
    const struct {
        int width, height;
        ui::Rect frame;
        ui::Point first, second;  // in the middle of each half, in points
    } cases[] = {
        {1, 60000, {0, 0, 10, 300}, {5, 75}, {5, 225}},
        {100000, 1, {0, 0, 300, 10}, {75, 5}, {225, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " × " + std::to_string(c.height));
        auto root = std::make_shared<ui::View>(ui::Rect(0, 0, 300, 300));
        auto view = std::make_shared<ui::ImageView>(c.frame);
        view->setImage(halvesAlongLonger(c.width, c.height));
        view->setContentMode(ui::ContentMode::ScaleToFill);
        root->addSubview(view);
        display::Renderer renderer;
        const Image shot = renderer.snapshot(*root, 2);
        ASSERT_EQ(shot.width(), 600);
        for (const auto& [point, red] : {std::pair{c.first, 255}, std::pair{c.second, 0}}) {
            const auto* p = shot.pixel(int(point.x * 2), int(point.y * 2));
            EXPECT_NEAR(p[0], red, 3);
            EXPECT_NEAR(p[2], 255 - red, 3);
        }
    }
}

TEST_F(LongPictureRenderTest, ThePickerFramesAVeryTallAndAVeryWidePicture) {
    const auto album = media::PhotoLibrary::shared().folder() / "Holiday";
    const struct {
        const char* file;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"tall.jpg", graphics::encodeJPEG(halvesAlongLonger(1, 60000), 0.9)},
        {"wide.png", graphics::encodePNG(halvesAlongLonger(100000, 1))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        std::filesystem::remove_all(album);
        testsupport::photos::writePhoto(album / c.file, c.bytes);
        auto root = std::make_shared<ui::ViewController>();
        auto window = std::make_shared<ui::Window>();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        auto picker = std::make_shared<ui::ImagePickerController>();
        picker->setAllowsEditing(true);
        root->presentViewController(picker, false);
        display::Renderer renderer;
        EXPECT_FALSE(renderer.snapshot(*window, 2).empty());
        ASSERT_TRUE(picker->pickAssetAtIndex(0));
        ASSERT_TRUE(picker->cropStep());
        window->layoutIfNeeded();
        EXPECT_FALSE(renderer.snapshot(*window, 2).empty());
    }
}

}  // namespace

// Pictures longer than a drawing surface may be (cairo makes none past 32,767 pixels a side)
// reach the window whole: an image view showing one, and the photo picker framing one.

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <vector>

#include "platform/display/Renderer.h"
#include "platform/graphics/ImageIO.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/ImagePickerCropViewController.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/WheelGesture.h"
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
        ASSERT_TRUE(runUntilQuiet());
        ASSERT_TRUE(picker->cropStep());
        window->layoutIfNeeded();
        EXPECT_FALSE(renderer.snapshot(*window, 2).empty());
    }
}

// The picker's editing step over a photo of the library, as a person sees it drawn, and what it
// hands on.
class FramingStepRenderTest : public testsupport::Fixture {
  protected:
    struct Chosen : ui::ImagePickerControllerDelegate {
        std::optional<ui::ImagePickerInfo> info;
        void imagePickerController(ui::ImagePickerController&,
                                   const ui::ImagePickerInfo& picked) override {
            info = picked;
        }
    };
    // Opens the step on the album's one photo, stored as `png`.
    void open(const Image& photo) {
        const auto album = media::PhotoLibrary::shared().folder() / "Holiday";
        testsupport::photos::writePhoto(album / "photo.png", graphics::encodePNG(photo));
        root = std::make_shared<ui::ViewController>();
        window = std::make_shared<ui::Window>();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        picker = std::make_shared<ui::ImagePickerController>();
        picker->setAllowsEditing(true);
        picker->setDelegate(chosen);
        root->presentViewController(picker, false);
        ASSERT_TRUE(picker->pickAssetAtIndex(0));
        ASSERT_TRUE(runUntilQuiet());
        step = picker->cropStep();
        ASSERT_TRUE(step);
    }
    Image drawn() {
        window->layoutIfNeeded();
        return renderer.snapshot(*window, 2);
    }
    // The colour drawn at the frame's middle.
    std::array<int, 3> middleDrawn() {
        const Image shot = drawn();
        const ui::Rect frame = step->view()->convertRectToView(step->cropFrame(), nullptr);
        const auto* p = shot.pixel(int(RectGetMidX(frame) * 2), int(RectGetMidY(frame) * 2));
        return {p[0], p[1], p[2]};
    }

    std::shared_ptr<ui::ViewController> root;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::ImagePickerController> picker;
    std::shared_ptr<ui::ImagePickerCropViewController> step;
    std::shared_ptr<Chosen> chosen = std::make_shared<Chosen>();
    display::Renderer renderer;
};

// A strip of one pixel by 40,000, its rows green and magenta in turn: the copy the step keeps
// averages them to grey, but the frame (a row at this zoom) shows the row it hands on.
TEST_F(FramingStepRenderTest, AOnePixelStripShowsTheRowItHandsOn) {
    Image strip(1, 40000);
    for (int y = 0; y < strip.height(); ++y) {
        auto* p = strip.pixel(0, y);
        p[0] = y % 2 ? 200 : 0, p[1] = y % 2 ? 0 : 200, p[2] = y % 2 ? 200 : 0, p[3] = 255;
    }
    open(strip);
    ASSERT_FALSE(step->shownDetail().empty()) << "the part on the screen read at its zoom";
    const auto middle = middleDrawn();
    step->pressChoose();
    ASSERT_TRUE(runUntilQuiet());
    ASSERT_TRUE(chosen->info && chosen->info->editedImage);
    const Image& part = *chosen->info->editedImage;
    ASSERT_EQ(part.width(), 1);
    ASSERT_EQ(part.height(), 1);
    const auto* handed = part.pixel(0, 0);
    EXPECT_TRUE(handed[1] == 200 || handed[0] == 200) << "a row, not an average";
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(middle[std::size_t(c)], handed[c], 8) << "channel " << c;
}

// Zoomed four times past the opening, a photo of the finest stripes (a pixel black, a pixel
// white) is drawn with its stripes, not as the grey its screen-sized copy makes of them.
TEST_F(FramingStepRenderTest, ZoomedPastTheCopyThePhotoIsDrawnSharp) {
    Image stripes(1920, 1280);
    for (int y = 0; y < stripes.height(); ++y)
        for (int x = 0; x < stripes.width(); ++x) {
            auto* p = stripes.pixel(x, y);
            p[0] = p[1] = p[2] = x % 2 ? 255 : 0, p[3] = 255;
        }
    open(stripes);
    // Across 60 pixels of the frame's middle row: the brightest and darkest drawn.
    auto spread = [&] {
        const Image shot = drawn();
        const ui::Rect frame = step->view()->convertRectToView(step->cropFrame(), nullptr);
        const int y = int(RectGetMidY(frame) * 2), x0 = int(RectGetMidX(frame) * 2) - 30;
        int low = 255, high = 0;
        for (int x = x0; x < x0 + 60; ++x) {
            low = std::min<int>(low, shot.pixel(x, y)[1]);
            high = std::max<int>(high, shot.pixel(x, y)[1]);
        }
        return high - low;
    };
    EXPECT_LT(spread(), 30) << "as it opens, the copy's pixels: the stripes are grey";
    ui::WheelGesture fingers(window);
    for (int i = 0; i < 3; ++i)
        fingers.pinchBy({160, 284}, 2);
    fingers.end();
    ASSERT_TRUE(runUntilQuiet());
    EXPECT_DOUBLE_EQ(step->zoomScale(), step->maximumZoomScale());
    ASSERT_FALSE(step->shownDetail().empty());
    // A pixel over two of the window's, drawn smooth: a quarter and three quarters of the way
    // between black and white at most (a spread of 128), where the copy gives grey.
    EXPECT_GT(spread(), 100) << "the stripes drawn";
}

}  // namespace

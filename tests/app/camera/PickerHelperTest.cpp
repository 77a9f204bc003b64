#include <gtest/gtest.h>

#include "app/camera/CameraTestSupport.h"
#include "app/camera/PickerHelper.h"
#include "app/camera/UIViewController+ImagePicker.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/ImagePickerCropViewController.h"

namespace {

class PickerHelperTest : public cameratest::CameraFixture {
  protected:
    std::size_t countStamps(const std::string& code) {
        const auto all = uikittest::stamps();
        return std::size_t(std::count_if(all.begin(), all.end(), [&](const auto& s) {
            return s.name == uikittest::eventName(code);
        }));
    }
};

TEST_F(PickerHelperTest, APickArrivesEditedAfterThePickerHasGone) {
    graphics::Image wide(300, 100);
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 300; ++x) {
            auto* p = wide.pixel(x, y);
            p[0] = x < 100 ? 250 : 10, p[1] = 10, p[2] = 10, p[3] = 255;
        }
    }
    bool saved = false;
    media::PhotoLibrary::shared().writeImage(wide, [&](const auto&, const auto&) { saved = true; });
    ASSERT_TRUE(runUntil([&] { return saved; }));

    std::vector<std::string> log;
    std::optional<graphics::Image> picked;
    std::weak_ptr<PickerHelper> weakHelper;
    {
        auto helper = PickerHelper::selectImageFromPickerOn(
            *root,
            [&](const graphics::Image& image, bool a, bool b) {
                log.push_back(root->presentedViewController() ? "picked over the picker"
                                                              : "picked");
                EXPECT_TRUE(a && b);
                picked = image;
            },
            [&] { log.push_back("cancelled"); });
        weakHelper = helper;
    }
    // The picker holds its delegate weakly: the helper keeps itself alive.
    ASSERT_FALSE(weakHelper.expired());
    auto picker =
        std::dynamic_pointer_cast<ui::ImagePickerController>(root->presentedViewController());
    ASSERT_TRUE(picker);
    EXPECT_TRUE(picker->allowsEditing());
    ASSERT_TRUE(picker->pickAssetAtIndex(0));
    ASSERT_TRUE(picker->cropStep());
    picker->cropStep()->pressChoose();
    EXPECT_TRUE(log.empty());
    advance(1);
    EXPECT_EQ(log, (std::vector<std::string>{"picked"}));
    // The edited image: the centre square, not the whole photo.
    ASSERT_TRUE(picked);
    EXPECT_EQ(picked->width(), 100);
    EXPECT_LT(picked->pixel(50, 50)[0], 40);
    EXPECT_EQ(countStamps("4050"), 1u);
    EXPECT_TRUE(weakHelper.expired());
}

TEST_F(PickerHelperTest, CancellingCallsOnlyTheCancellationAndStampsOnce) {
    std::vector<std::string> log;
    ImagePicker::installPickerView(
        *root, [&](const graphics::Image&, bool, bool) { log.push_back("picked"); },
        [&] { log.push_back(root->presentedViewController() ? "early" : "cancelled"); });
    auto picker =
        std::dynamic_pointer_cast<ui::ImagePickerController>(root->presentedViewController());
    ASSERT_TRUE(picker);
    picker->pressCancel();
    advance(1);
    EXPECT_EQ(log, (std::vector<std::string>{"cancelled"}));
    EXPECT_EQ(countStamps("4040"), 1u);
    EXPECT_EQ(countStamps("4050"), 0u);
}

TEST_F(PickerHelperTest, TheOlderFormPassesItsImageWithoutAStamp) {
    std::optional<graphics::Image> picked;
    auto helper = PickerHelper::selectImageFromPickerOn(
        *root, [&](const graphics::Image& image, bool, bool) { picked = image; }, nullptr);
    auto picker = helper->picker();
    ASSERT_TRUE(picker);
    helper->imagePickerControllerDidFinishPickingImage(*picker, graphics::Image(7, 7), {});
    advance(1);
    ASSERT_TRUE(picked);
    EXPECT_EQ(picked->width(), 7);
    EXPECT_EQ(countStamps("4050"), 0u);
}

}  // namespace

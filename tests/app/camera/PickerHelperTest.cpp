// The picker wrapper: one framed photo or a cancel, each told once the picker has gone.

#include <gtest/gtest.h>

#include "app/camera/CameraTestSupport.h"
#include "app/camera/PickerHelper.h"
#include "app/camera/UIViewController+ImagePicker.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/ui/Button.h"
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
    // A photo three times as wide as it is high: its left third red, the rest dark.
    void saveWidePhoto() {
        graphics::Image wide(300, 100);
        for (int y = 0; y < 100; ++y) {
            for (int x = 0; x < 300; ++x) {
                auto* p = wide.pixel(x, y);
                p[0] = x < 100 ? 250 : 10, p[1] = 10, p[2] = 10, p[3] = 255;
            }
        }
        bool saved = false;
        media::PhotoLibrary::shared().writeImage(wide,
                                                 [&](const auto&, const auto&) { saved = true; });
        ASSERT_TRUE(runUntil([&] { return saved; }));
    }
    std::shared_ptr<ui::ImagePickerController> shownPicker() {
        return std::dynamic_pointer_cast<ui::ImagePickerController>(
            root->presentedViewController());
    }
    void tapButton(const std::shared_ptr<ui::Button>& button) {
        ASSERT_TRUE(button);
        window->tap(centreOf(*button));
    }
};

// The photo is framed as the person moved it in the framing step: dragged right as far as it
// goes, the frame holds the photo's left end, which is what the completion receives.
TEST_F(PickerHelperTest, APickArrivesFramedAfterThePickerHasGone) {
    saveWidePhoto();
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
    auto picker = shownPicker();
    ASSERT_TRUE(picker);
    EXPECT_TRUE(picker->allowsEditing());
    EXPECT_EQ(picker->sourceType(), ui::ImagePickerControllerSourceType::PhotoLibrary);
    ASSERT_TRUE(picker->pickAssetAtIndex(0));
    ASSERT_TRUE(runUntilQuiet());
    auto step = picker->cropStep();
    ASSERT_TRUE(step);
    // The photo opens filling the frame, centred: its middle third.
    EXPECT_EQ(step->cropRect(), ui::Rect(100, 0, 100, 100));
    // Each drag moves the photo 97 of its pixels; the second stops at its left edge.
    window->drag({5, 284}, {315, 284});
    window->drag({5, 284}, {315, 284});
    EXPECT_EQ(step->cropRect(), ui::Rect(0, 0, 100, 100));
    tapButton(step->chooseButton());
    ASSERT_TRUE(runUntilQuiet());
    EXPECT_TRUE(log.empty());
    advance(1);
    EXPECT_EQ(log, (std::vector<std::string>{"picked"}));
    ASSERT_TRUE(picked);
    EXPECT_EQ(picked->width(), 100);
    EXPECT_EQ(picked->height(), 100);
    EXPECT_GT(picked->pixel(50, 50)[0], 200);
    EXPECT_EQ(countStamps("4050"), 1u);
    EXPECT_EQ(countStamps("4040"), 0u);
    EXPECT_TRUE(weakHelper.expired());
}

// The framing step's own Cancel goes back to the photos and tells nobody; the picker's Cancel
// then calls only the cancellation (the one set last), after the picker has gone, stamping once.
TEST_F(PickerHelperTest, CancellingCallsOnlyTheCancellationSetLastAndStampsOnce) {
    saveWidePhoto();
    std::vector<std::string> log;
    ImagePicker::installPickerView(
        *root, [&](const graphics::Image&, bool, bool) { log.push_back("picked"); },
        [&] { log.push_back(root->presentedViewController() ? "early" : "cancelled"); });
    auto picker = shownPicker();
    ASSERT_TRUE(picker);
    auto helper = std::dynamic_pointer_cast<PickerHelper>(picker->delegate());
    ASSERT_TRUE(helper);
    ASSERT_TRUE(helper->cancellation());
    helper->setCancellation([&] {
        log.push_back(root->presentedViewController() ? "early, set later"
                                                      : "cancelled, set later");
    });

    ASSERT_TRUE(picker->pickAssetAtIndex(0));
    ASSERT_TRUE(runUntilQuiet());
    ASSERT_TRUE(picker->cropStep());
    tapButton(picker->cropStep()->cancelButton());
    advance(1);
    EXPECT_FALSE(picker->cropStep());
    EXPECT_EQ(root->presentedViewController(), picker);
    EXPECT_TRUE(log.empty());

    picker->pressCancel();
    EXPECT_TRUE(log.empty());
    advance(1);
    EXPECT_EQ(log, (std::vector<std::string>{"cancelled, set later"}));
    EXPECT_EQ(countStamps("4040"), 1u);
    EXPECT_EQ(countStamps("4050"), 0u);
}

TEST_F(PickerHelperTest, TheOlderFormPassesItsImageWithoutAStamp) {
    std::optional<graphics::Image> picked;
    auto helper = PickerHelper::selectImageFromPickerOn(
        *root, [&](const graphics::Image& image, bool, bool) { picked = image; }, nullptr);
    auto picker = helper->picker();
    ASSERT_TRUE(picker);
    // A completion set after the picker opened is the one called.
    std::optional<graphics::Image> first;
    auto replaced = helper->completion();
    helper->setCompletion([&](const graphics::Image& image, bool a, bool b) {
        first = image;
        replaced(image, a, b);
    });
    helper->imagePickerControllerDidFinishPickingImage(*picker, graphics::Image(7, 7), {});
    EXPECT_FALSE(picked);
    advance(1);
    ASSERT_TRUE(picked);
    ASSERT_TRUE(first);
    EXPECT_EQ(picked->width(), 7);
    EXPECT_EQ(countStamps("4050"), 0u);
}

}  // namespace

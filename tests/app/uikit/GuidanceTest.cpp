/*
 * Shows the guidance overlays through the shared manager and checks what stands in the window as
 * time is moved on with advance(). A showing takes a numeric type, keeps its controller in
 * nowController() and lays that controller's view over the window, where its parts fade in one
 * after another. Closing, by the OK button or by dismissGuidance(), runs a zoom and takes the view
 * out of the window only when the zoom ends. Since the manager, the language setting and the
 * camera list are shared by the whole process, a test has to set them before it makes the
 * controller that reads them.
 */
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "UikitTestSupport.h"
#include "app/uikit/CameraGuidanceViewController.h"
#include "app/uikit/FilterGuidanceViewController.h"
#include "app/uikit/GuidanceManager.h"
#include "app/uikit/MenuGuidanceViewController.h"
#include "app/uikit/NewBlurGuidanceViewController.h"
#include "app/uikit/NewFilterGuidanceViewController.h"
#include "platform/display/Screenshot.h"
#include "platform/foundation/Config.h"
#include "platform/graphics/Image.h"
#include "platform/media/CaptureDevice.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "support/Screenshots.h"
#include "support/ScriptedCamera.h"

namespace {

class GuidanceManagerTest : public uikittest::WindowFixture {
  protected:
    GuidanceManager& manager() { return GuidanceManager::sharedManager(); }
    void TearDown() override {
        // The device list is static, so the scripted cameras of one test would still be found by
        // the next if it were not emptied here.
        media::CaptureDevice::setDevices({});
        WindowFixture::TearDown();
    }
};

TEST_F(GuidanceManagerTest, TheSixScenesOfTheStoryboardAreRegisteredInCode) {
    EXPECT_NE(std::dynamic_pointer_cast<CameraGuidanceViewController>(
                  GuidanceManager::guidanceViewControllerForCamera()),
              nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<FilterGuidanceViewController>(
                  GuidanceManager::guidanceViewControllerForFilter()),
              nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<MenuGuidanceViewController>(
                  GuidanceManager::guidanceViewControllerForMenu()),
              nullptr);
    // Blur is checked for existence only. The other five go through dynamic_pointer_cast, which
    // gives null both for a missing controller and for one of another class.
    EXPECT_NE(GuidanceManager::guidanceViewControllerForBlur(), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<NewBlurGuidanceViewController>(
                  GuidanceManager::guidanceViewControllerForBlur2()),
              nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<NewFilterGuidanceViewController>(
                  GuidanceManager::guidanceViewControllerForFilter2()),
              nullptr);
    for (const char* id : {"Camera", "Filter", "Menu", "Blur", "Blur2", "Filter2"})
        EXPECT_TRUE(ui::Storyboard::hasScene("guidance", id)) << id;
    // Type 6 stands for no overlay. No controller is kept, and the window still holds just the one
    // subview it had before.
    manager().showGuidanceWithType(6);
    EXPECT_EQ(manager().nowController(), nullptr);
    EXPECT_EQ(window->subviews().size(), 1u);
}

TEST_F(GuidanceManagerTest, TheOpeningFadesInItsPartsOneAfterAnother) {
    manager().showGuidanceWithType(5);
    auto overlay =
        std::dynamic_pointer_cast<NewFilterGuidanceViewController>(manager().nowController());
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->view()->superview(), window);
    EXPECT_NE(overlay->bgView->layer().animationForKey("opacity"), nullptr);
    EXPECT_EQ(overlay->guidanceView->alpha(), 0);
    // A step of 0.21 s ends just after a fade is over. After the first step the background is at
    // full alpha and the guidance view's fade has begun; after the second, at 0.42 s, the guidance
    // view is full as well.
    advance(0.21);
    EXPECT_EQ(overlay->bgView->alpha(), 1);
    EXPECT_NE(overlay->guidanceView->layer().animationForKey("opacity"), nullptr);
    advance(0.21);
    EXPECT_EQ(overlay->guidanceView->alpha(), 1);
    auto stamped = uikittest::stamps();
    // One showing leaves exactly one stamp, and for type 5 its name is the event built from 3950.
    // The ASSERT guards the indexing on the next line.
    ASSERT_EQ(stamped.size(), 1u);
    EXPECT_EQ(stamped[0].name, uikittest::eventName("3950"));
}

TEST_F(GuidanceManagerTest, OkDuringTheOpeningClosesAtOnceAndTheOverlayGoesWhenTheClosingEnds) {
    manager().showGuidanceWithType(0);
    auto overlay = manager().nowController();
    // At 0.1 s the opening is still running, so the tap has to start the closing without waiting
    // for the fades.
    advance(0.1);
    ASSERT_TRUE(tapOn("OK"));
    // Touches and the button are switched off as soon as the closing starts, so a second tap
    // cannot start it again.
    EXPECT_FALSE(overlay->view()->isUserInteractionEnabled());
    EXPECT_FALSE(overlay->okButton()->isEnabled());
    auto* zoom = overlay->view()->layer().animationForKey("transform");
    ASSERT_NE(zoom, nullptr);
    EXPECT_NEAR(zoom->duration, 0.3, 1e-9);
    // The view's own transform already holds the end value of 1.5 while the layer animation is
    // still on its way there.
    EXPECT_EQ(overlay->view()->transform(), graphics::AffineTransform::makeScale(1.5, 1.5));
    // These steps stand on both sides of the closing's 0.3 s: at 0.29 s the view is still in the
    // window, at 0.31 s it has left it.
    advance(0.29);
    EXPECT_EQ(overlay->view()->superview(), window);
    advance(0.02);
    EXPECT_EQ(overlay->view()->superview(), nullptr);
    EXPECT_EQ(manager().nowController(), overlay) << "kept until the next showing";
    advance(2);  // the opening's remaining fades run to their end harmlessly
}

TEST_F(GuidanceManagerTest, DismissingClosesLikeOkAndForgetsTheOverlay) {
    manager().dismissGuidance();  // none shown: nothing happens
    manager().showGuidanceWithType(4);
    auto first = manager().nowController();
    advance(1);
    manager().showGuidanceWithType(2);
    auto second = manager().nowController();
    EXPECT_NE(first, second);
    EXPECT_EQ(window->subviews().back(), second->view()) << "laid over the first";
    // A weak pointer lets the test watch the view without keeping it alive. The test's own hold
    // through second is dropped below, after the manager has let go of the controller.
    std::weak_ptr<ui::View> view = second->view();
    manager().dismissGuidance();
    EXPECT_EQ(manager().nowController(), nullptr);
    second.reset();
    advance(0.31);
    EXPECT_TRUE(view.expired() || !view.lock()->superview()) << "the closing still removes it";
    // Only the latest overlay is dismissed. The first one was replaced in nowController() by the
    // second showing, but its view stays in the window.
    EXPECT_EQ(first->view()->superview(), window);
    advance(1);  // the second overlay's opening runs to its end
}

// The hint's right edge stays at 260 + 56 = 316 and the button grows to the left. A label up to 31
// points wide keeps the 56-point button; a wider one makes it label + 22. With a label of 60 the
// button is 82 wide and starts at 234, the label starts at 234 + 11 = 245, and the info text ends
// at 238, 4 points inside the button.
TEST_F(GuidanceManagerTest, TheFinishHintFollowsItsLabel) {
    struct Case {
        std::string text;
        bool widened;
    };
    for (const Case& c : {Case{"OK", false}, Case{"Finished and done", true}}) {
        auto overlay = std::make_shared<NewFilterGuidanceViewController>();
        // Called for its effect: the view has to be loaded before the labels and the button
        // picture are used.
        overlay->view();
        overlay->finishButtonLabel->setText(c.text);
        overlay->finishButtonView->setFrame({260, 27, 56, 30});
        overlay->layoutFinishHint();
        double label = overlay->finishButtonLabel->frame().width();
        double width = c.widened ? label + 22 : 56;
        EXPECT_EQ(c.widened, label > 31) << c.text;
        EXPECT_DOUBLE_EQ(overlay->finishButtonView->frame().width(), width) << c.text;
        EXPECT_DOUBLE_EQ(overlay->finishButtonView->frame().maxX(), 316) << c.text;
        EXPECT_DOUBLE_EQ(overlay->finishButtonLabel->frame().x(),
                         316 - width + (width - label) / 2);
        EXPECT_DOUBLE_EQ(overlay->finishInfoLabel->frame().maxX(), 316 - width + 4);
        EXPECT_TRUE(overlay->finishButtonView->image().isResizable());
    }
}

TEST_F(GuidanceManagerTest, PicturesFollowTheLanguageAndTheFlashCaptionTheTorch) {
    foundation::Config::shared().set("languages", Json::array({"ja"}));
    auto torchless = std::make_shared<testsupport::ScriptedCamera>();
    media::CaptureDevice::setDevices({std::make_shared<media::CaptureDevice>(
        "back", "Back", media::CaptureDevicePosition::Back, torchless)});
    auto camera = std::dynamic_pointer_cast<CameraGuidanceViewController>(
        GuidanceManager::guidanceViewControllerForCamera());
    // Loading the view is when the pictures and captions are looked at, so the language and the
    // camera have to be in place before this line.
    camera->view();
    EXPECT_EQ(camera->_commentView0->image(), graphics::Image::named("img_guidance_change_ja.png"));
    EXPECT_TRUE(camera->_commentView1->isHidden());
    EXPECT_TRUE(camera->_imageView1->isHidden());

    auto withTorch = std::make_shared<testsupport::ScriptedCamera>();
    media::CameraCapabilities capabilities;
    capabilities.hasTorch = true;
    capabilities.hasFlash = true;
    withTorch->setCapabilities(capabilities);
    media::CaptureDevice::setDevices({std::make_shared<media::CaptureDevice>(
        "back", "Back", media::CaptureDevicePosition::Back, withTorch)});
    // A second controller is made for the new device list; the first has already been loaded with
    // the torchless camera.
    auto lit = std::dynamic_pointer_cast<CameraGuidanceViewController>(
        GuidanceManager::guidanceViewControllerForCamera());
    lit->view();
    EXPECT_FALSE(lit->_commentView1->isHidden());
    EXPECT_EQ(lit->_commentView1->image(), graphics::Image::named("img_guidance_flash_ja.png"));

    auto menu = std::dynamic_pointer_cast<MenuGuidanceViewController>(
        GuidanceManager::guidanceViewControllerForMenu());
    menu->view();
    EXPECT_EQ(menu->_label1->text(), std::optional<std::string>("人気"));
}

TEST_F(GuidanceManagerTest, TheOpenFilterOverlayMatchesItsReference) {
    root->view()->setBackgroundColor(graphics::Color::rgb255(90, 120, 150));
    manager().showGuidanceWithType(5);
    // One second is well past both fades, so the capture shows the overlay at its final opacity
    // and not some step on the way.
    advance(1);
    window->layoutIfNeeded();
    EXPECT_TRUE(testsupport::matchesScreenshot(display::Screenshot::capture(*window, 2),
                                               "uikit/guidance_filter2.png"));
}

}  // namespace

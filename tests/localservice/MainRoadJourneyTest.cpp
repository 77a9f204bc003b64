// The main road: a new member shoots a photo, gives it a look, captions it with a hashtag
// and a mention, and shares it to the local service, all by touches and typing.

#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "JourneyFixture.h"
#include "app/camera/EditorTestSupport.h"
#include "app/camera/LRVCameraNavigationController.h"
#include "app/camera/NewMainViewController.h"
#include "app/service/LRVAccountManager.h"
#include "app/service/LRVUserAccount.h"
#include "app/share/LRVShareViewController.h"
#include "app/share/ReplyTextView.h"
#include "app/shell/LRVStoryboards.h"
#include "app/uikit/UserDefaultManager.h"
#include "platform/display/Screenshot.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/gpu/GPUImageContext.h"
#include "platform/graphics/ImageIO.h"
#include "platform/media/CaptureDevice.h"
#include "platform/media/PatternCameraSource.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"
#include "support/Screenshots.h"

namespace {

using foundation::localizedString;

class MainRoadJourneyTest : public localservicetest::JourneyFixture {
  protected:
    void SetUp() override {
        JourneyFixture::SetUp();
        auto& config = foundation::Config::shared();
        config.set("device.systemVersion", "8.1");
        config.set("photos.authorization", "authorized");
        LRVStoryboards::registerScenes();
        LRVCameraNavigationController::registerStoryboard();
        media::CaptureDevice::setDevices({std::make_shared<media::CaptureDevice>(
            "pattern:back", "Back Camera", media::CaptureDevicePosition::Back,
            std::make_shared<media::PatternCameraSource>(960, 720, 0))});
        editortest::installFilters(editortest::standardList());
        UserDefaultManager::sharedManager().setBoolValue(true, "KEY_SHOW_GUIDANCE_FILTER");
    }
    void TearDown() override {
        if (editor_)
            editor_->operationQueue().waitUntilAllOperationsAreFinished();
        GPUImageContext::waitForProcessingQueue();
        advance(5);
        GPUImageContext::waitForProcessingQueue();
        editor_.reset();
        navigation_.reset();
        JourneyFixture::TearDown();
    }

    localservice::Database& db() { return world->service->world().db(); }
    template <class Screen>
    std::shared_ptr<Screen> top() const {
        return std::dynamic_pointer_cast<Screen>(navigation_->topViewController());
    }
    void settle() {
        runUntil([&] { return editor_->operationQueue().operationCount() == 0; });
        advance(0.01);
    }

    std::shared_ptr<ui::NavigationController> navigation_;
    std::shared_ptr<NewMainViewController> editor_;
};

TEST_F(MainRoadJourneyTest, ANewMemberShootsEditsCaptionsAndSharesAPhoto) {
    auto bob = world->signUp("Bob");
    ASSERT_NO_FATAL_FAILURE(signUp("Alice"));
    const std::int64_t alice = LRVAccountManager::currentAccount().SNSIdentifier().value_or(0);
    ASSERT_NE(alice, 0);

    // The camera, filming its pattern; the shutter opens the editor with the square photo.
    navigation_ = std::dynamic_pointer_cast<ui::NavigationController>(
        ui::Storyboard::storyboardWithName("CameraStoryboard")
            ->instantiateViewControllerWithIdentifier("NewCameraGateway"));
    ASSERT_TRUE(navigation_);
    window->setRootViewController(navigation_);
    advance(0.5);
    ASSERT_TRUE(tapOn("Shutter"));
    ASSERT_TRUE(runUntil([&] { return top<NewMainViewController>() != nullptr; }));
    editor_ = top<NewMainViewController>();
    EXPECT_EQ(editor_->originalImage().width(), 640);
    EXPECT_EQ(editor_->originalImage().height(), 640);
    advance(1);
    settle();

    // A look, then Finish: the share screen takes the rendered photo.
    ASSERT_TRUE(tapOn("Ornaments"));
    settle();
    ASSERT_TRUE(tapOn("Finish"));
    ASSERT_TRUE(runUntil([&] { return top<LRVShareViewController>() != nullptr; }));
    auto share = top<LRVShareViewController>();
    advance(0.5);
    ui::View::layoutPendingViews();

    // The caption: a hashtag and a mention picked from the suggestions.
    ASSERT_TRUE(tapOn(localizedString("C_POST_PLACE_HOLDER")));
    auto& keyboard = ui::Keyboard::shared();
    // Three letters: a shorter word reaches the service escaped twice and is refused.
    ASSERT_TRUE(keyboard.insertText("Golden hour #sunset with @bob"));
    ASSERT_TRUE(runUntil([&] { return share->searchResultVisible(); }))
        << share->commentView()->text() << " kb " << keyboard.isVisible();
    advance(0.5);
    ui::View::layoutPendingViews();
    ASSERT_TRUE(find("Suggestions"));
    ASSERT_TRUE(tapOn("Bob"));
    EXPECT_FALSE(share->searchResultVisible());
    EXPECT_EQ(share->commentView()->text(), "Golden hour #sunset with Bob ");
    auto shot = display::Screenshot::capture(*window, 2);
    EXPECT_TRUE(testsupport::matchesScreenshot(shot, "journey/main_road_share.png"));

    ASSERT_TRUE(tapOn(localizedString("C_POST_SHARE")));
    ASSERT_TRUE(runUntil([&] {
        return db().integer("SELECT COUNT(*) FROM posts WHERE member_id = ?", {alice}) == 1;
    }));
    const auto post =
        db().integer("SELECT id FROM posts WHERE member_id = ?", {alice}).value_or(0);
    EXPECT_EQ(db().text("SELECT text FROM posts WHERE id = ?", {post}),
              "Golden hour #sunset with <-{{->id" + std::to_string(bob.identifier) + "<-}}-> ");
    EXPECT_EQ(db().integer("SELECT COUNT(*) FROM hashtags WHERE post_id = ? AND tag = '#sunset'",
                           {post}),
              1);
    EXPECT_EQ(db().integer("SELECT member_id FROM post_mentions WHERE post_id = ?", {post}),
              bob.identifier);
    const auto name = db().text("SELECT photo FROM posts WHERE id = ?", {post}).value_or("");
    std::ifstream file(world->service->world().photoDirectory() / name, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                          std::istreambuf_iterator<char>());
    EXPECT_EQ(graphics::detectFormat(bytes), graphics::ImageFormat::JPEG);
    auto photo = graphics::decodeImage(bytes);
    ASSERT_TRUE(photo);
    EXPECT_EQ(photo->width(), 640);
    EXPECT_EQ(photo->height(), 640);
}

}  // namespace

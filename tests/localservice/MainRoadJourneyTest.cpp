// The main road, against the local service: the application launches, a new member shoots a
// photo, gives it a look, captions it with a hashtag and a mention, shares it, and finds it on
// top of her timeline, where she likes it and comments on it; by touches and typing.

#include <cstdlib>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "JourneyFixture.h"
#include "app/camera/NewMainViewController.h"
#include "app/filters/FiltersManager.h"
#include "app/filters/LirvaneFilter.h"
#include "app/service/LRVAccountManager.h"
#include "app/service/LRVUserAccount.h"
#include "app/service/Post.h"
#include "app/share/LRVShareViewController.h"
#include "app/share/ReplyTextView.h"
#include "app/shell/LRVMainTabBarController.h"
#include "app/shell/MainAppDelegate.h"
#include "app/timeline/PostViewController.h"
#include "app/timeline/TimelineViewController.h"
#include "app/uikit/KVTCustomAlertView.h"
#include "app/uikit/UserDefaultManager.h"
#include "platform/display/Screenshot.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/gpu/GPUImageContext.h"
#include "platform/graphics/ImageIO.h"
#include "platform/media/CaptureDevice.h"
#include "platform/media/PatternCameraSource.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageView.h"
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
        media::CaptureDevice::setDevices({std::make_shared<media::CaptureDevice>(
            "pattern:back", "Back Camera", media::CaptureDevicePosition::Back,
            std::make_shared<media::PatternCameraSource>(960, 720, 0))});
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
        ui::Application::sharedApplication().setDelegate(nullptr);
        delegate_.reset();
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
    std::shared_ptr<MainAppDelegate> delegate_;
};

TEST_F(MainRoadJourneyTest, ANewMemberSharesAShotAndFindsItOnHerTimeline) {
    auto bob = world->signUp("Bob");

    // The application launched as the program does; its camera films the pattern, and the
    // shutter opens the editor with the square photo.
    auto& application = ui::Application::sharedApplication();
    application.setMainStoryboardName(std::string(MainAppDelegate::kMainStoryboard));
    delegate_ = std::make_shared<MainAppDelegate>();
    application.setDelegate(delegate_);
    application.launch(Json::object());
    ui::View::layoutPendingViews();
    window = delegate_->window();
    ASSERT_TRUE(window);
    advance(1);
    ASSERT_TRUE(std::dynamic_pointer_cast<LRVMainTabBarController>(window->rootViewController()));
    ASSERT_TRUE(LRVAccountManager::currentAccount().isROMUser());
    ASSERT_NO_FATAL_FAILURE(signUp("Alice"));
    const std::int64_t alice = LRVAccountManager::currentAccount().SNSIdentifier().value_or(0);
    ASSERT_NE(alice, 0);
    ASSERT_TRUE(tapOn("Camera"));
    advance(0.5);
    navigation_ = std::dynamic_pointer_cast<ui::NavigationController>(window->rootViewController());
    ASSERT_TRUE(navigation_);
    ASSERT_TRUE(tapOn("Shutter"));
    ASSERT_TRUE(runUntil([&] { return top<NewMainViewController>() != nullptr; }));
    editor_ = top<NewMainViewController>();
    EXPECT_EQ(editor_->originalImage().width(), 640);
    EXPECT_EQ(editor_->originalImage().height(), 640);
    advance(1);
    settle();

    // The service's filter news shows over the editor first; its OK closes it. Then a look,
    // and Finish: the share screen takes the rendered photo.
    ASSERT_TRUE(runUntil([] { return KVTCustomAlertView::currentAlertView() != nullptr; }));
    advance(0.5);
    ASSERT_TRUE(tapOn(localizedString("ALERT_BUTTON_OK")));
    advance(1);
    ASSERT_FALSE(KVTCustomAlertView::currentAlertView());
    // The first of the service's filters downloads on its own after launch.
    ASSERT_TRUE(runUntil([] {
        auto& filters = FiltersManager::sharedManager();
        for (const auto& filter : filters.filters())
            if (filter->displayName() == std::optional<std::string>("Sunrise"))
                return filters.isDownloadFilter(*filter);
        return false;
    }));
    advance(0.5);
    ASSERT_TRUE(tapOn("Sunrise"));
    settle();
    EXPECT_NE(editor_->imageView()->image(), editor_->originalImage());
    ASSERT_TRUE(tapOn("Finish"));
    ASSERT_TRUE(runUntil([&] { return top<LRVShareViewController>() != nullptr; }));
    auto share = top<LRVShareViewController>();
    advance(0.5);
    ui::View::layoutPendingViews();

    // The caption: a hashtag and a mention picked from the suggestions.
    ASSERT_TRUE(tapOn(localizedString("C_POST_PLACE_HOLDER")));
    auto& keyboard = ui::Keyboard::shared();
    // Two letters: the encoded query ends in an escaped "=", which must reach the service
    // escaped once.
    ASSERT_TRUE(keyboard.insertText("Golden hour #sunset with @bo"));
    ASSERT_TRUE(runUntil([&] { return share->searchResultVisible(); }))
        << share->commentView()->text() << " kb " << keyboard.isVisible();
    advance(0.5);
    ui::View::layoutPendingViews();
    auto suggestions = find("Suggestions");
    ASSERT_TRUE(suggestions);
    auto bobRow = suggestions->viewWithAccessibilityLabel("Bob");
    ASSERT_TRUE(bobRow);
    window->tap(centreOf(*bobRow));
    EXPECT_FALSE(share->searchResultVisible());
    EXPECT_EQ(share->commentView()->text(), "Golden hour #sunset with Bob ");
    auto shot = display::Screenshot::capture(*window, 2);
    EXPECT_TRUE(testsupport::matchesScreenshot(shot, "journey/main_road_share.png"));

    ASSERT_TRUE(tapOn(localizedString("C_POST_SHARE")));
    ASSERT_TRUE(runUntil([&] {
        return db().integer("SELECT COUNT(*) FROM posts WHERE member_id = ?", {alice}) == 1;
    }));
    const auto post = db().integer("SELECT id FROM posts WHERE member_id = ?", {alice}).value_or(0);
    EXPECT_EQ(db().text("SELECT text FROM posts WHERE id = ?", {post}),
              "Golden hour #sunset with <-{{->id" + std::to_string(bob.identifier) + "<-}}-> ");
    EXPECT_EQ(
        db().integer("SELECT COUNT(*) FROM hashtags WHERE post_id = ? AND tag = '#sunset'", {post}),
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
    // The look reached the stored photo: it is not the shot as the camera took it.
    const graphics::Image& taken = editor_->originalImage();
    double difference = 0;
    for (int y = 0; y < 640; y += 8)
        for (int x = 0; x < 640; x += 8)
            for (int c = 0; c < 3; ++c)
                difference += std::abs(int(photo->pixel(x, y)[c]) - int(taken.pixel(x, y)[c]));
    EXPECT_GT(difference / (80 * 80 * 3), 4.0);

    // Back on the home timeline, the post is at the top; opened, it takes a like and a
    // comment.
    ASSERT_TRUE(runUntil([&] {
        return std::dynamic_pointer_cast<LRVMainTabBarController>(window->rootViewController()) !=
               nullptr;
    }));
    advance(1);
    auto tabs = std::dynamic_pointer_cast<LRVMainTabBarController>(window->rootViewController());
    auto home = std::dynamic_pointer_cast<ui::NavigationController>(tabs->viewControllers()[0]);
    ASSERT_TRUE(home);
    auto timeline = std::dynamic_pointer_cast<TimelineViewController>(home->topViewController());
    ASSERT_TRUE(timeline);
    ASSERT_TRUE(runUntil([&] {
        return !timeline->isLoading() && !timeline->timelineItems().empty() &&
               timeline->timelineItems()[0]->identifier() == std::optional<std::int64_t>(post);
    }));
    advance(1);
    ui::View::layoutPendingViews();
    ASSERT_TRUE(tapOn("Photo"));
    advance(1);
    auto detail = std::dynamic_pointer_cast<PostViewController>(home->topViewController());
    ASSERT_TRUE(detail);
    ASSERT_TRUE(runUntil([&] { return detail->isCommentLoad(); }));
    advance(1);
    ui::View::layoutPendingViews();
    ASSERT_TRUE(tapOn("Like"));
    ASSERT_TRUE(runUntil(
        [&] { return db().integer("SELECT like_count FROM posts WHERE id = ?", {post}) == 1; }));
    ASSERT_TRUE(tapOn(localizedString("COMMENT_INPUT")));
    advance(0.5);
    ASSERT_TRUE(keyboard.insertText("What a sky"));
    advance(0.5);
    ui::View::layoutPendingViews();
    ASSERT_TRUE(tapOn(localizedString("COMMENT_SEND_BUTTON")));
    ASSERT_TRUE(runUntil(
        [&] { return db().integer("SELECT comment_count FROM posts WHERE id = ?", {post}) == 1; }));
    EXPECT_EQ(db().text("SELECT text FROM comments WHERE post_id = ?", {post}), "What a sky");
    EXPECT_EQ(db().integer("SELECT COUNT(*) FROM likes WHERE post_id = ? AND member_id = ?",
                           {post, alice}),
              1);
    keyboard.pressReturn();
    for (int i = 0; i < 4; ++i) {
        runUntil([] { return false; }, 0.5);
        advance(1);
    }
    ui::View::layoutPendingViews();
    EXPECT_TRUE(testsupport::matchesScreenshot(display::Screenshot::capture(*window, 2),
                                               "journey/main_road_post.png"));
}

}  // namespace

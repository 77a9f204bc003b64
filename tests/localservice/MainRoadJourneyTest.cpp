// The main road, against the local service: the application launches, a new member joins from
// the home tab, shoots a photo, gives it a look, captions it with a hashtag and a mention,
// shares it, and finds it on top of her timeline, where she likes it and comments on it; then
// the member she mentioned, on his own phone, logs in, follows her back from his news and
// finds the post and the comment naming him. By touches and typing only.

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "ApplicationLaunch.h"
#include "JourneyFixture.h"
#include "PasswordHash.h"
#include "app/account/LRVEmailLoginViewController.h"
#include "app/camera/NewMainHSVView.h"
#include "app/camera/NewMainViewController.h"
#include "app/camera/StaticFilterThumbnailsView.h"
#include "app/filters/FiltersManager.h"
#include "app/filters/LirvaneFilter.h"
#include "app/news/TimelineRomViewController.h"
#include "app/service/LRVAccountManager.h"
#include "app/service/LRVUserAccount.h"
#include "app/service/Post.h"
#include "app/share/LRVShareViewController.h"
#include "app/shell/LRVMainTabBarController.h"
#include "app/shell/MainAppDelegate.h"
#include "app/social/LRVRegistrationNavigationController.h"
#include "app/social/ReplyTextView.h"
#include "app/support/UserDefaultManager.h"
#include "app/timeline/PostCommentCell.h"
#include "app/timeline/PostViewController.h"
#include "app/timeline/TimelineViewCell.h"
#include "app/timeline/TimelineViewController.h"
#include "app/uikit/KVTCustomAlertView.h"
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
#include "platform/ui/LinkLabel.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"
#include "support/Screenshots.h"

namespace {

using foundation::localizedString;

// The pattern camera at 960×720 for the still, with its preview filmed small: the preview is
// made and shown at every fifteenth of a second the clock moves while the camera screen is up,
// and nothing here looks at it. The band moves with the preview frames as it does on the
// full-sized camera, so the still is the one that camera takes.
class SmallPreviewPatternCamera : public media::CameraSource {
  public:
    media::CameraCapabilities capabilities() const override { return still_.capabilities(); }
    std::optional<graphics::Image> previewFrame(foundation::Error*) override {
        return preview_.pattern(frame_++);
    }
    std::optional<std::vector<std::uint8_t>> captureStill(foundation::Error*) override {
        return graphics::encodeJPEG(still_.pattern(frame_.load()), 0.9);
    }

  private:
    media::PatternCameraSource still_{960, 720, 0};
    media::PatternCameraSource preview_{160, 120, 0};
    std::atomic<unsigned> frame_{0};
};

class MainRoadJourneyTest : public localservicetest::JourneyFixture {
  protected:
    void SetUp() override {
        JourneyFixture::SetUp();
        prepareDevice();
    }
    // A phone as the program sees it: the system version, photo access and a camera filming
    // the colour pattern.
    void prepareDevice() {
        auto& config = foundation::Config::shared();
        config.set("device.systemVersion", "8.1");
        config.set("photos.authorization", "authorized");
        media::CaptureDevice::setDevices({std::make_shared<media::CaptureDevice>(
            "pattern:back", "Back Camera", media::CaptureDevicePosition::Back,
            std::make_shared<SmallPreviewPatternCamera>())});
        UserDefaultManager::sharedManager().setBoolValue(true, "KEY_SHOW_GUIDANCE_FILTER");
    }
    // The application closes; what stays is the service. The next launch is another phone:
    // its own sandbox, keychain and defaults.
    void switchToAnotherPhone() {
        letTheEditorGo(editor_);
        navigation_.reset();
        closeForAnotherPhone();
        prepareDevice();
    }
    std::shared_ptr<ui::NavigationController> tab(std::size_t index) const {
        return std::dynamic_pointer_cast<ui::NavigationController>(
            tabBar().viewControllers()[index]);
    }
    void TearDown() override {
        letTheEditorGo(editor_);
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
    // Types into the view labelled `label` and picks `name` from the mention suggestions.
    void mention(const std::function<bool()>& suggestionsShown, const std::string& name) {
        ASSERT_TRUE(runUntil(suggestionsShown));
        advance(0.5);
        ui::View::layoutPendingViews();
        auto suggestions = find("Suggestions");
        ASSERT_TRUE(suggestions);
        auto row = suggestions->viewWithAccessibilityLabel(name);
        ASSERT_TRUE(row);
        window->tap(centreOf(*row));
    }

    std::shared_ptr<ui::NavigationController> navigation_;
    std::shared_ptr<NewMainViewController> editor_;
};

TEST_F(MainRoadJourneyTest, ANewMemberSharesAShotAndTheMemberSheMentionedSeesIt) {
    auto bob = world->signUp("Bob");

    // The application launched as the program does; its camera films the pattern.
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_TRUE(LRVAccountManager::currentAccount().isROMUser());
    auto tabs = std::dynamic_pointer_cast<LRVMainTabBarController>(window->rootViewController());
    auto home = std::dynamic_pointer_cast<ui::NavigationController>(tabs->viewControllers()[0]);
    ASSERT_TRUE(home);
    ASSERT_TRUE(std::dynamic_pointer_cast<TimelineRomViewController>(home->topViewController()));
    EXPECT_TRUE(looksLike("main_road_1_launch.png"));

    // She joins with a nickname from the home tab's invitation, following the suggested
    // members (Bob), and finds her own timeline there.
    ASSERT_TRUE(tapOn("Nickname"));
    ASSERT_TRUE(ui::Keyboard::shared().insertText("Alice"));
    ASSERT_TRUE(tapOn(localizedString("ROM_HOME_BUTTON_TITLE_LIRVANE")));
    ASSERT_TRUE(runUntil([] { return KVTCustomAlertView::currentAlertView() != nullptr; }));
    advance(1);
    ASSERT_TRUE(tapOn(localizedString("SNSWELCOME_BULKFOLLOW_CUSTOMALERT_BTN_TEXT")));
    advance(1);
    ASSERT_TRUE(tapOn(localizedString("SNSWELCOME_BULKFOLLOW_FINISH_BUTTON")));
    ASSERT_TRUE(waitFor([&] {
        return home->viewControllers().size() == 1 &&
               LRVRegistrationNavigationController::shownNavigationController() == nullptr;
    }));
    advance(1);
    ASSERT_TRUE(LRVAccountManager::currentAccount().isSNSUser());
    const std::int64_t alice = LRVAccountManager::currentAccount().SNSIdentifier().value_or(0);
    ASSERT_NE(alice, 0);
    EXPECT_EQ(db().text("SELECT display_name FROM members WHERE id = ?", {alice}), "Alice");
    EXPECT_EQ(db().integer("SELECT COUNT(*) FROM follows WHERE follower_id = ? AND followee_id = ?",
                           {alice, bob.identifier}),
              1);
    ASSERT_TRUE(std::dynamic_pointer_cast<TimelineViewController>(home->topViewController()));
    EXPECT_TRUE(looksLike("main_road_2_joined.png"));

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
    // Tapped again, the filter moves to its next variant; then the brightness goes up.
    const auto firstVariant = editor_->imageView()->image();
    ASSERT_EQ(editor_->filtersScrollView()->selectedRow(), 0);
    ASSERT_TRUE(tapOn("Sunrise"));
    settle();
    EXPECT_EQ(editor_->filtersScrollView()->selectedRow(), 1);
    EXPECT_NE(editor_->imageView()->image(), firstVariant);
    const auto secondVariant = editor_->imageView()->image();
    ASSERT_TRUE(tapOn("Colour"));
    advance(0.5);
    ui::View::layoutPendingViews();
    auto brightness = find(localizedString("LABEL_SLIDER_BRIGHT"));
    ASSERT_TRUE(brightness);
    const auto from = centreOf(*brightness);
    window->drag(from, {from.x + 40, from.y}, 5, 0.02);
    settle();
    EXPECT_GT(editor_->menuHSVView()->rows()[0].slider->value(), 10);
    EXPECT_NE(editor_->imageView()->image(), secondVariant);
    advance(1);
    EXPECT_TRUE(looksLike("main_road_4_look.png"));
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
    EXPECT_TRUE(looksLike("main_road_share.png"));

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
    tabs = std::dynamic_pointer_cast<LRVMainTabBarController>(window->rootViewController());
    home = std::dynamic_pointer_cast<ui::NavigationController>(tabs->viewControllers()[0]);
    ASSERT_TRUE(home);
    auto timeline = std::dynamic_pointer_cast<TimelineViewController>(home->topViewController());
    ASSERT_TRUE(timeline);
    ASSERT_TRUE(runUntil([&] {
        return !timeline->isLoading() && !timeline->timelineItems().empty() &&
               timeline->timelineItems()[0]->identifier() == std::optional<std::int64_t>(post);
    }));
    advance(1);
    ui::View::layoutPendingViews();
    auto cell = std::dynamic_pointer_cast<TimelineViewCell>(
        timeline->tableView()->cellForRowAtIndexPath({1, 0}));
    ASSERT_TRUE(cell);
    ASSERT_TRUE(runUntil([&] { return !cell->photoImageView()->image().empty(); }));
    advance(1);
    EXPECT_TRUE(looksLike("main_road_6_timeline.png"));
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
    ASSERT_TRUE(keyboard.insertText("What a sky @bo"));
    ASSERT_NO_FATAL_FAILURE(
        mention([&] { return find("Suggestions") && !find("Suggestions")->isHidden(); }, "Bob"));
    advance(0.5);
    ui::View::layoutPendingViews();
    ASSERT_TRUE(tapOn(localizedString("COMMENT_SEND_BUTTON")));
    ASSERT_TRUE(runUntil(
        [&] { return db().integer("SELECT comment_count FROM posts WHERE id = ?", {post}) == 1; }));
    EXPECT_EQ(db().text("SELECT text FROM comments WHERE post_id = ?", {post}),
              "What a sky <-{{->id" + std::to_string(bob.identifier) + "<-}}-> ");
    EXPECT_EQ(db().integer("SELECT COUNT(*) FROM likes WHERE post_id = ? AND member_id = ?",
                           {post, alice}),
              1);
    keyboard.pressReturn();
    // The comment's answer, then the comments loaded again with it.
    ASSERT_TRUE(runUntil([&] {
        const auto& comments = detail->post()->comments();
        return !detail->isLoading() && comments && comments->size() == 1u;
    }));
    for (int i = 0; i < 4; ++i)
        advance(1);
    ASSERT_TRUE(runUntil([&] {
        auto shown = std::dynamic_pointer_cast<TimelineViewCell>(
            detail->tableView()->cellForRowAtIndexPath({0, 0}));
        return shown && !shown->photoImageView()->image().empty();
    }));
    advance(1);
    EXPECT_TRUE(looksLike("main_road_post.png"));

    // Bob, on his own phone, logs in with his address; his news shows Alice's follow, and
    // he follows her back from there.
    db().run("UPDATE members SET email = ?, password_hash = ?, email_verified = 1 WHERE id = ?",
             {std::string("bob@example.com"), localservice::PasswordHash::make("bob-secret"),
              bob.identifier});
    ASSERT_NO_FATAL_FAILURE(switchToAnotherPhone());
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_TRUE(LRVAccountManager::currentAccount().isROMUser());
    ASSERT_TRUE(tapOn(localizedString("WELCOME_NEW_SIGNUP_WITH_LOGIN_LABEL_NEW")));
    ASSERT_TRUE(waitFor([] {
        auto flow = LRVRegistrationNavigationController::shownNavigationController();
        return flow &&
               std::dynamic_pointer_cast<LRVEmailLoginViewController>(flow->topViewController());
    }));
    advance(1.1);
    ASSERT_TRUE(tapOn("Public ID or e-mail address"));
    ASSERT_TRUE(ui::Keyboard::shared().insertText("bob@example.com"));
    ASSERT_TRUE(ui::Keyboard::shared().pressReturn());
    ASSERT_TRUE(ui::Keyboard::shared().insertText("bob-secret"));
    ASSERT_TRUE(ui::Keyboard::shared().pressReturn());
    ASSERT_TRUE(waitFor([] {
        return LRVAccountManager::currentAccount().isSNSUser() &&
               LRVRegistrationNavigationController::shownNavigationController() == nullptr;
    }));
    EXPECT_EQ(LRVAccountManager::currentAccount().SNSIdentifier(), bob.identifier);
    advance(1);
    // The login's message fades before the tabs take touches again.
    ASSERT_TRUE(waitFor([] { return !ui::ProgressOverlay::isVisible(); }));
    ASSERT_TRUE(tapOn(localizedString("SNS_TAB_MENU_NEWS")));
    advance(1);
    ASSERT_TRUE(waitFor([&] { return find("Follow") != nullptr; }));
    ui::View::layoutPendingViews();
    EXPECT_TRUE(looksLike("main_road_7_news.png"));
    ASSERT_TRUE(tapOn("Follow"));
    ASSERT_TRUE(runUntil([&] {
        return db().integer(
                   "SELECT COUNT(*) FROM follows WHERE follower_id = ? AND followee_id = ?",
                   {bob.identifier, alice}) == 1;
    }));

    // On his home timeline Alice's post is first; opened, her comment names him as a link.
    ASSERT_TRUE(tapOn(localizedString("SNS_TAB_MENU_HOME")));
    advance(1);
    auto bobsHome = tab(0);
    auto bobsTimeline =
        std::dynamic_pointer_cast<TimelineViewController>(bobsHome->topViewController());
    ASSERT_TRUE(bobsTimeline);
    ASSERT_TRUE(waitFor([&] {
        return !bobsTimeline->isLoading() && !bobsTimeline->timelineItems().empty() &&
               bobsTimeline->timelineItems()[0]->identifier() == std::optional<std::int64_t>(post);
    }));
    ui::View::layoutPendingViews();
    ASSERT_TRUE(tapOn("Photo"));
    advance(1);
    auto seen = std::dynamic_pointer_cast<PostViewController>(bobsHome->topViewController());
    ASSERT_TRUE(seen);
    ASSERT_TRUE(runUntil([&] { return seen->isCommentLoad(); }));
    advance(1);
    ui::View::layoutPendingViews();
    ASSERT_TRUE(runUntil([&] {
        auto shown = std::dynamic_pointer_cast<TimelineViewCell>(
            seen->tableView()->cellForRowAtIndexPath({0, 0}));
        return shown && !shown->photoImageView()->image().empty();
    }));
    // The comment is below the photo: a swipe up brings it into view.
    window->drag({160, 420}, {160, 170}, 5, 0.02);
    for (int i = 0; i < 3; ++i)
        advance(1);
    ui::View::layoutPendingViews();
    auto comment = std::dynamic_pointer_cast<PostCommentCell>(
        seen->tableView()->cellForRowAtIndexPath({2, 0}));
    ASSERT_TRUE(comment);
    EXPECT_EQ(comment->commentLabel()->text(), std::optional<std::string>("What a sky Bob"));
    const auto links = comment->commentLabel()->links();
    ASSERT_EQ(links.size(), 1u);
    EXPECT_NE(links[0].url.find(std::to_string(bob.identifier)), std::string::npos) << links[0].url;
    EXPECT_TRUE(looksLike("main_road_7_post.png"));
}

}  // namespace

#include "app/news/NotificationViewController.h"

#include <gtest/gtest.h>

#include "app/news/FollowerNotificationManager.h"
#include "app/news/NoticePostButton.h"
#include "app/news/Notification.h"
#include "app/news/NotificationDataManager.h"
#include "app/news/NotificationUser.h"
#include "app/news/NotificationViewCell.h"
#include "app/uikit/CellButton.h"
#include "platform/ui/ImageView.h"
#include "app/profile/LRVProfileViewController.h"
#include "app/profile/UsersViewController.h"
#include "app/service/LRVAccountTestSupport.h"
#include "app/shell/LRVStoryboards.h"
#include "app/timeline/PostPictures.h"
#include "app/uikit/UikitTestSupport.h"
#include "platform/display/Screenshot.h"
#include "platform/foundation/Localization.h"
#include "platform/kits/KitRecorder.h"
#include "platform/ui/Button.h"
#include "platform/ui/LinkLabel.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableView.h"
#include "support/Screenshots.h"
#include "support/StandInService.h"

namespace {

using testsupport::CannedResponse;

class NotificationViewControllerTest : public uikittest::WindowFixture {
  protected:
    testsupport::StandInService service;
    std::shared_ptr<NotificationViewController> screen;
    std::shared_ptr<ui::NavigationController> navigation;

    void SetUp() override {
        WindowFixture::SetUp();
        service.useForAllEndpoints();
        posttest::servePhotos(service);
        LRVStoryboards::registerScenes();
    }
    void TearDown() override {
        ui::ProgressOverlay::dismiss();
        screen.reset();
        navigation.reset();
        WindowFixture::TearDown();
    }
    std::string listPath(int list) {
        return "/service/news/getNotifications/v4/token-42/" + std::to_string(list);
    }
    Json user(int identifier, const std::string& name, int follow) {
        return {{"identifier", identifier},
                {"displayName", name},
                {"follow", follow},
                {"targetFile", service.url("/img/" + std::to_string(identifier))}};
    }
    Json posts(int count) {
        Json list = Json::array();
        for (int i = 0; i < count; ++i)
            list.push_back({{"identifier", 500 + i},
                            {"commentIdentifier", 900 + i},
                            {"targetFile", service.url("/img/" + std::to_string(20 + i))}});
        return list;
    }
    Json ownList() {
        return Json::array(
            {{{"notificationIdentifier", 1},
              {"action", 0},
              {"created", "2026-01-01 00:00:00"},
              {"user", user(7, "Ann", 0)},
              {"targetUser", user(42, "Me", 0)}},
             {{"notificationIdentifier", 2},
              {"action", 12},
              {"created", "2026-01-01 00:00:00"},
              {"otherUsersCount", 0},
              {"postsCount", 5},
              {"user", user(8, "Bo", 1)},
              {"targetPosts", posts(5)}},
             {{"notificationIdentifier", 3},
              {"action", 13},
              {"created", "2026-01-01 00:00:00"},
              {"otherUsersCount", 2},
              {"postsCount", 1},
              {"user", user(9, "Cy", 1)},
              {"targetPosts", posts(1)}},
             {{"notificationIdentifier", 4},
              {"action", 6},
              {"created", "2026-01-01 00:00:00"},
              {"incentive", {{"identifier", 8}, {"incentiveType", 0}, {"displayName", "Sky"}}}},
             {{"notificationIdentifier", 5},
              {"action", 9},
              {"created", "2026-01-01 00:00:00"},
              {"celebrityIncentive",
               {{"identifier", 3},
                {"subIdentifier", 1},
                {"description", "A wallpaper from Dee.\\nGet it here"},
                {"linkString", "here"},
                {"iconFile", service.url("/img/30")}}}},
             {{"notificationIdentifier", 6},
              {"action", 0},
              {"created", "2026-01-01 00:00:00"},
              {"user", user(7, "Ann", 0)},
              {"targetUser", user(42, "Me", 0)}}});
    }
    std::size_t requestsTo(const std::string& path) {
        std::size_t n = 0;
        for (const auto& request : service.requests())
            n += request.path == path;
        return n;
    }
    void show() {
        accounttest::becomeMember(42);
        service.route("GET", listPath(0),
                      CannedResponse::json({{"status", "1"}, {"notifications", ownList()}}));
        service.route(
            "GET", listPath(1),
            CannedResponse::json(
                {{"status", "1"},
                 {"notifications",
                  Json::array({{{"action", 0},
                                {"created", "2026-01-01 00:00:00"},
                                {"user", user(8, "Bo", 1)},
                                {"targetUser", user(11, "Eve", 0)}}})}}));
        auto storyboard = ui::Storyboard::storyboardWithName(LRVStoryboards::kMainStoryboard);
        screen = std::dynamic_pointer_cast<NotificationViewController>(
            storyboard->instantiateViewControllerWithIdentifier(
                LRVStoryboards::kNotificationIdentifier));
        ASSERT_TRUE(screen);
        navigation = std::make_shared<ui::NavigationController>(screen);
        auto tabs = std::make_shared<ui::TabBarController>();
        tabs->setViewControllers({navigation}, false);
        window->setRootViewController(tabs);
        advance(0.5);
        ASSERT_TRUE(runUntil([&] { return !screen->isLoading() && screen->notifications().size() == 6; }));
        ui::View::layoutPendingViews();
    }
    std::shared_ptr<NotificationViewCell> cellAt(long row) {
        return std::dynamic_pointer_cast<NotificationViewCell>(
            screen->tableView()->cellForRowAtIndexPath({0, row}));
    }
    // The attributes of every stamp sent since the recorder was cleared, "os" and
    // "action_type" left out.
    std::vector<Json> stamps() {
        std::vector<Json> found;
        for (const auto& event : kits::KitRecorder::shared().events("analytics")) {
            if (event.call != "tagEvent")
                continue;
            Json attributes = event.arguments["attributes"];
            if (attributes.is_object()) {
                attributes.erase("os");
                attributes.erase("action_type");
            }
            found.push_back(attributes);
        }
        return found;
    }
};

TEST_F(NotificationViewControllerTest, OwnListShowsItsRows) {
    show();
    EXPECT_EQ(requestsTo(listPath(0)), 1u);
    EXPECT_FALSE(screen->menuButton(0)->isHidden());
    EXPECT_TRUE(screen->menuButton(1)->isHidden());
    auto follow = cellAt(0);
    ASSERT_TRUE(follow);
    EXPECT_FALSE(follow->followButton()->isHidden());
    auto likes = cellAt(1);
    ASSERT_TRUE(likes);
    EXPECT_FALSE(likes->postsView()->isHidden());
    EXPECT_FALSE(likes->buttons()[4]->isHidden());
    EXPECT_TRUE(likes->buttons()[5]->isHidden());
    EXPECT_FALSE(cellAt(3)->userImageButton()->isEnabled()) << "the application icon";
    // Every picture in: five thumbnails, two icons and the post picture.
    ASSERT_TRUE(runUntil([&] {
        ui::View::layoutPendingViews();
        auto likes = cellAt(1);
        auto comment = cellAt(2);
        auto celebrity = cellAt(4);
        if (!likes || !comment || !celebrity || !cellAt(0))
            return false;
        for (std::size_t i = 0; i < 5; ++i)
            if (likes->buttons()[i]->backgroundImageForState(ui::ControlStateNormal).empty())
                return false;
        return !cellAt(0)->userImageButton()->backgroundImageForState(ui::ControlStateNormal).empty() &&
               !likes->userImageButton()->backgroundImageForState(ui::ControlStateNormal).empty() &&
               !celebrity->userImageButton()->backgroundImageForState(ui::ControlStateNormal).empty() &&
               comment->targetPostButton()->photoImageView()->image().width() > 0;
    }));
    ui::View::layoutPendingViews();
    auto shot = display::Screenshot::capture(*window, 2);
    EXPECT_TRUE(testsupport::matchesScreenshot(shot, "news/news_own.png"));
}

TEST_F(NotificationViewControllerTest, FollowFromARowUpdatesEveryRowOfThatUser) {
    show();
    service.route("POST", "/service/follows/follow/v2",
                  CannedResponse::json({{"status", "1"}, {"follows", {{"result", 1}, {"count", 1}}}}));
    kits::KitRecorder::shared().clear();
    auto button = cellAt(0)->followButton();
    window->tap(centreOf(*button));
    EXPECT_FALSE(button->isUserInteractionEnabled());
    EXPECT_TRUE(screen->notifications()[0]->user()->isFollowed()) << "flipped at once";
    const std::vector<Json> followStamps = {{{"news_o4_tap_type", 3}, {"news_o4_user_id", 7}},
                                            {{"user_id", 7}}};
    EXPECT_EQ(stamps(), followStamps);
    ASSERT_TRUE(runUntil([&] { return button->isUserInteractionEnabled(); }));
    EXPECT_TRUE(screen->notifications()[5]->user()->isFollowed());
    NotificationDataManager::sharedManager().setManagedData(nullptr);
    EXPECT_TRUE(NotificationDataManager::sharedManager().notifications()[5]->user()->isFollowed())
        << "saved";
}

TEST_F(NotificationViewControllerTest, SegmentSwitchLoadsTheFollowingList) {
    show();
    ASSERT_TRUE(tapOn(foundation::localizedString("SNS_NOTIFICATION_MENU_TITLE_2")));
    EXPECT_EQ(screen->selectedIndex(), 0);
    ASSERT_TRUE(runUntil([&] { return !screen->isLoading() && screen->followNotifications().size() == 1; }));
    EXPECT_EQ(requestsTo(listPath(1)), 1u);
    EXPECT_TRUE(screen->menuButton(0)->isHidden());
    ui::View::layoutPendingViews();
    EXPECT_TRUE(cellAt(0)->followButton()->isHidden()) << "never on the following list";
    auto shot = display::Screenshot::capture(*window, 2);
    EXPECT_TRUE(testsupport::matchesScreenshot(shot, "news/news_following.png"));
}

TEST_F(NotificationViewControllerTest, NameLinkOpensTheProfileAndRowsBeyondTheListDoNothing) {
    show();
    auto label = cellAt(0)->attributedLabel();
    kits::KitRecorder::shared().clear();
    EXPECT_FALSE(screen->linkLabelShouldFollowLink(*label, label->links().front().url));
    ASSERT_TRUE(runUntil([&] { return navigation->viewControllers().size() == 2; }));
    EXPECT_TRUE(std::dynamic_pointer_cast<LRVProfileViewController>(navigation->topViewController()));
    EXPECT_EQ(stamps(), (std::vector<Json>{{{"news_o4_tap_type", 2}, {"news_o4_user_id", "7"}}}));
    navigation->popViewControllerAnimated(false);
    advance(1.5);
    auto outside = std::make_shared<ui::Button>();
    outside->setTag(99);
    screen->pressUser(outside);
    screen->pressTargetPost(outside);
    advance(1);
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
}

TEST_F(NotificationViewControllerTest, PendingPushRunsAfterTheNextAppearanceAndLastWins) {
    accounttest::becomeMember(42);
    show();
    screen->pushHandling("post", 501);
    screen->pushHandling("user", 7);
    screen->viewWillAppear(false);
    screen->viewDidAppear(false);
    EXPECT_EQ(screen->selectedIndex(), 1);
    advance(0.6);
    ASSERT_TRUE(runUntil([&] { return navigation->viewControllers().size() == 2; }));
    EXPECT_TRUE(std::dynamic_pointer_cast<LRVProfileViewController>(navigation->topViewController()));
    EXPECT_FALSE(screen->pushHandlingStr());
}

}  // namespace

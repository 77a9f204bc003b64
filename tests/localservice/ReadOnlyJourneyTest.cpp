// A device-only user browses the read-only tabs against the local service: the example
// news move on the news placeholder, the terms open and close, and a nickname sign-up from
// the timeline placeholder leads to the member's tab; after joining, the news tab leaves its
// placeholder too and both tabs show the member's content.

#include <gtest/gtest.h>

#include "JourneyFixture.h"
#include "app/account/LRVCelebrityFollowViewController.h"
#include "app/account/LRVTermOfUseViewController.h"
#include "app/news/LRVRomNoticeCelebrityManager.h"
#include "app/news/Notification.h"
#include "app/news/NotificationRomExampleView.h"
#include "app/news/NotificationRomViewController.h"
#include "app/news/NotificationUser.h"
#include "app/news/NotificationViewController.h"
#include "app/news/TimelineRomViewController.h"
#include "app/service/LRVAccountManager.h"
#include "app/service/LRVApplicationMetadata.h"
#include "app/service/LRVUserAccount.h"
#include "app/service/Post.h"
#include "app/service/User.h"
#include "app/shell/LRVMainTabBarController.h"
#include "app/shell/LRVStoryboards.h"
#include "app/social/LRVRegistrationNavigationController.h"
#include "app/timeline/TimelineViewController.h"
#include "app/uikit/Carrovel.h"
#include "app/uikit/KVTCustomAlertView.h"
#include "platform/foundation/Localization.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/WebView.h"

namespace {

using foundation::localizedString;
using Flow = LRVRegistrationNavigationController;

// Follows a device-only user through the placeholders of the news and home tabs, up to joining by
// nickname. The first test puts each placeholder on a bare stack with tabWith() and looks closely
// at the example news, the terms and the sign-up flow. The second uses the application's own tab
// bar, because it checks that both tabs replace their placeholders with the member's content. In
// both, the sign-up flow is shown apart from the tabs, and its end shows as the home stack
// shrinking to a single screen.
class ReadOnlyJourneyTest : public localservicetest::JourneyFixture {
  protected:
    // A tab whose screen has pushed its placeholder from the main storyboard, as the news
    // and home tabs do for a device-only user.
    std::shared_ptr<ui::NavigationController> tabWith(const char* placeholder) {
        // An empty screen at the bottom, so the stack holds two controllers while the placeholder
        // is up. The sign-up test relies on this: a size of 1 means the placeholder was popped.
        auto tabRoot = std::make_shared<ui::ViewController>();
        auto stack = std::make_shared<ui::NavigationController>(tabRoot);
        auto storyboard = ui::Storyboard::storyboardWithName(LRVStoryboards::kMainStoryboard);
        stack->pushViewController(storyboard->instantiateViewControllerWithIdentifier(placeholder),
                                  false);
        return stack;
    }
};

TEST_F(ReadOnlyJourneyTest, ExamplesTermsAndASignUpFromTheTimeline) {
    // Bob has to exist before Alice joins, as the member she can follow; the single row counted in
    // follows at the end depends on him.
    world->signUp("Bob");
    LRVStoryboards::registerScenes();
    ASSERT_TRUE(LRVAccountManager::currentAccount().isROMUser());
    bool reloaded = false;
    // Success and failure both end the wait, so it says only that the reload is over. Whether it
    // brought anything is decided by the checks on the examples below.
    LRVApplicationMetadata::reloadMetadataWithCompletion(
        [&] { reloaded = true; }, [&](const foundation::Error&) { reloaded = true; });
    ASSERT_TRUE(runUntil([&] { return reloaded; }));
    auto examples = LRVRomNoticeCelebrityManager::romNoticeCelebrities();
    ASSERT_TRUE(examples);
    ASSERT_EQ(examples->size(), 3u);

    auto news = tabWith(NotificationRomViewController::kStoryboardIdentifier);
    auto home = tabWith(TimelineRomViewController::kStoryboardIdentifier);
    auto tabBar = std::make_shared<ui::TabBarController>();
    tabBar->setViewControllers({news, home}, false);
    window->setRootViewController(tabBar);
    tabBar->setSelectedIndex(0);
    advance(1);

    // The example news, their pictures from the service, move on every five seconds.
    auto placeholder =
        std::dynamic_pointer_cast<NotificationRomViewController>(news->topViewController());
    ASSERT_NE(placeholder, nullptr);
    auto pager = placeholder->notificationExampleImage();
    // Checked before the wait for pictures, whose loop would pass at once on a pager without
    // pages.
    ASSERT_EQ(pager->pageViews().size(), 3u);
    ASSERT_TRUE(runUntil([&] {
        for (const auto& page : pager->pageViews()) {
            auto row = std::static_pointer_cast<NotificationRomExampleView>(page);
            // One missing picture on one page keeps the wait going: three pages with two pictures
            // each make six that must have arrived.
            if (row->userImageView()->image().empty() || row->postImageView()->image().empty())
                return false;
        }
        return true;
    }));
    // Taken only now, after the pictures are in, so that the time spent loading them does not
    // count towards the move.
    auto offset = pager->innerScrollView()->contentOffset();
    // Slightly more than one five-second interval, so at least one move falls inside it wherever
    // the timer stood.
    advance(5.5);
    EXPECT_NE(pager->innerScrollView()->contentOffset(), offset);

    // The terms open over the tab bar and close again.
    placeholder->nicknameTextField()->resignFirstResponder();
    // The placeholder opens the terms itself and answers false, so that the label does not follow
    // the link as well.
    EXPECT_FALSE(placeholder->linkLabelShouldFollowLink(*placeholder->termOfUseLabel(), "terms"));
    advance(0.31);
    auto flow = Flow::shownNavigationController();
    ASSERT_NE(flow, nullptr);
    auto terms = std::dynamic_pointer_cast<LRVTermOfUseViewController>(flow->topViewController());
    ASSERT_NE(terms, nullptr);
    // The page counts as loaded once its two links can be read. On a timeout the message gives the
    // address requested and whether the view was still loading.
    ASSERT_TRUE(runUntil([&] { return terms->webview()->linkURLs().size() == 2; }))
        << terms->webview()->request().URL() << " loading " << terms->webview()->isLoading();
    ASSERT_TRUE(tapOn("Back"));
    advance(1);
    // Closing must remove the whole flow, not just the terms screen, and the placeholder
    // underneath must take touches again; otherwise the sign-up that follows could not be tapped.
    EXPECT_EQ(Flow::shownNavigationController(), nullptr);
    EXPECT_TRUE(placeholder->view()->isUserInteractionEnabled());

    // A nickname sign-up from the home tab.
    tabBar->setSelectedIndex(1);
    advance(1);
    auto timeline = std::dynamic_pointer_cast<TimelineRomViewController>(home->topViewController());
    ASSERT_NE(timeline, nullptr);
    ASSERT_TRUE(tapOn("Nickname"));
    ASSERT_TRUE(ui::Keyboard::shared().insertText("Alice"));
    ASSERT_TRUE(tapOn(localizedString("ROM_HOME_BUTTON_TITLE_LIRVANE")));
    // The alert appears over the follow screen once the sign-up has gone through, so waiting for
    // it covers the service's answer too.
    ASSERT_TRUE(runUntil([] { return KVTCustomAlertView::currentAlertView() != nullptr; }));
    advance(1);
    flow = Flow::shownNavigationController();
    ASSERT_NE(flow, nullptr);
    ASSERT_NE(
        std::dynamic_pointer_cast<LRVCelebrityFollowViewController>(flow->topViewController()),
        nullptr);
    EXPECT_EQ(flow->previousViewType(), 9);
    // The alert is answered first, and only then is the finish button of the screen beneath it
    // tapped.
    ASSERT_TRUE(tapOn(localizedString("SNSWELCOME_BULKFOLLOW_CUSTOMALERT_BTN_TEXT")));
    advance(1);
    ASSERT_TRUE(tapOn(localizedString("SNSWELCOME_BULKFOLLOW_FINISH_BUTTON")));
    // Starts at two, the empty root and the placeholder, and drops to one when the flow ends.
    ASSERT_TRUE(runUntil([&] { return home->viewControllers().size() == 1; }));
    advance(1);
    EXPECT_EQ(Flow::shownNavigationController(), nullptr);
    // Checked before the identifier is dereferenced, since a user who has not joined may have
    // none.
    ASSERT_TRUE(LRVAccountManager::currentAccount().isSNSUser());
    auto alice = *LRVAccountManager::currentAccount().SNSIdentifier();
    auto& db = world->service->world().db();
    EXPECT_EQ(db.text("SELECT display_name FROM members WHERE id = ?", {alice}), "Alice");
    // The bulk follow must leave exactly one row for Alice, the one for Bob.
    EXPECT_EQ(db.integer("SELECT COUNT(*) FROM follows WHERE follower_id = ?", {alice}), 1);
}

TEST_F(ReadOnlyJourneyTest, AfterJoiningFromThePlaceholderBothTabsShowTheMembersContent) {
    auto bob = world->signUp("Bob");
    // Posted before Alice exists, so that the post is there to be found as soon as her timeline
    // loads.
    ASSERT_TRUE(world->postPhoto(bob, "Harbour lights", R"({"mentionUsers":[]})").ok());
    LRVStoryboards::registerScenes();
    ASSERT_TRUE(LRVAccountManager::currentAccount().isROMUser());

    // The real tab bar: home, popular, news. A device-only user finds the placeholders in
    // the news and home tabs.
    auto tabBar = std::dynamic_pointer_cast<LRVMainTabBarController>(
        ui::Storyboard::storyboardWithName(LRVStoryboards::kMainStoryboard)
            ->instantiateViewControllerWithIdentifier(
                LRVMainTabBarController::kStoryboardIdentifier));
    ASSERT_NE(tabBar, nullptr);
    window->setRootViewController(tabBar);
    // Fetches a tab's navigation stack by position. An index past the end throws, and a tab of
    // another kind gives null.
    auto tabStack = [&](long index) {
        return std::dynamic_pointer_cast<ui::NavigationController>(
            tabBar->viewControllers().at(static_cast<std::size_t>(index)));
    };
    auto home = tabStack(0);
    auto news = tabStack(2);
    // The news tab is visited while the user is still device-only, so its placeholder is really in
    // place. Without this visit, the later check that it has gone would prove little.
    tabBar->setSelectedIndex(2);
    advance(1);
    ASSERT_NE(std::dynamic_pointer_cast<NotificationRomViewController>(news->topViewController()),
              nullptr);
    tabBar->setSelectedIndex(0);
    advance(1);
    ASSERT_NE(std::dynamic_pointer_cast<TimelineRomViewController>(home->topViewController()),
              nullptr);

    // A nickname sign-up from the home tab, following the suggested member.
    ASSERT_TRUE(tapOn("Nickname"));
    ASSERT_TRUE(ui::Keyboard::shared().insertText("Alice"));
    ASSERT_TRUE(tapOn(localizedString("ROM_HOME_BUTTON_TITLE_LIRVANE")));
    ASSERT_TRUE(runUntil([] { return KVTCustomAlertView::currentAlertView() != nullptr; }));
    advance(1);
    ASSERT_NE(Flow::shownNavigationController(), nullptr);
    ASSERT_TRUE(tapOn(localizedString("SNSWELCOME_BULKFOLLOW_CUSTOMALERT_BTN_TEXT")));
    advance(1);
    ASSERT_TRUE(tapOn(localizedString("SNSWELCOME_BULKFOLLOW_FINISH_BUTTON")));
    // The placeholder was on top of the home stack, so one remaining controller means the member's
    // timeline is now in front.
    ASSERT_TRUE(runUntil([&] { return home->viewControllers().size() == 1; }));
    advance(1);
    ASSERT_TRUE(LRVAccountManager::currentAccount().isSNSUser());
    const auto alice = *LRVAccountManager::currentAccount().SNSIdentifier();

    // Home: the member's timeline, with the post of the member followed.
    auto timeline = std::dynamic_pointer_cast<TimelineViewController>(home->topViewController());
    ASSERT_NE(timeline, nullptr);
    ASSERT_TRUE(runUntil([&] {
        // Looks through the whole list and does not rely on the post's position. Posts without a
        // user are skipped, and an empty list just keeps the wait going.
        for (const auto& post : timeline->timelineItems())
            if (post->user() && post->user()->identifier() == bob.identifier)
                return true;
        return false;
    }));

    // Meanwhile the followed member follows back; the news tab leaves its placeholder and
    // lists the member's own news.
    ASSERT_TRUE(world
                    ->post("/follows/follow/v2",
                           {{"token", bob.token}, {"userIdentifier", alice}, {"follow", "1"}})
                    .ok());
    // Selected only after Bob's follow has been accepted, so the news loaded for Alice can already
    // include it.
    tabBar->setSelectedIndex(2);
    advance(1);
    auto newsScreen =
        std::dynamic_pointer_cast<NotificationViewController>(news->topViewController());
    ASSERT_NE(newsScreen, nullptr);
    // The sign-up took place in the home tab, yet the placeholder pushed earlier on this stack
    // must be gone too, and not merely covered by the news screen.
    EXPECT_EQ(news->viewControllers().size(), 1u);
    ASSERT_TRUE(runUntil([&] {
        // Both conditions are needed: the list is also idle before its first load, and front()
        // below must not be called on an empty one.
        return !newsScreen->flow().isLoading() && !newsScreen->flow().notifications().empty();
    }));
    const auto& first = newsScreen->flow().notifications().front();
    EXPECT_EQ(first->action(), 0);
    // Bob's follow is the only thing another member did towards Alice here, so the first entry has
    // to name him.
    EXPECT_EQ(first->user()->identifier(), bob.identifier);
}

}  // namespace

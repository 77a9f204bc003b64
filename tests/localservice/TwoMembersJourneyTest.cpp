// Two members on one local service: what one member's screens show of the other follows
// what the service holds, across follows, blocks and unblocks made on the screens and by
// the other member; refusals say so; counts of one read as one. By touches and typing.

#include <gtest/gtest.h>

#include "SocialJourneyFixture.h"
#include "app/account/SettingSNSNotificationViewController.h"
#include "app/friends/SettingFriendSearchIDViewController.h"
#include "app/friends/SettingFriendViewController.h"
#include "app/news/Notification.h"
#include "app/news/NotificationUser.h"
#include "app/news/NotificationViewCell.h"
#include "app/news/NotificationViewController.h"
#include "app/profile/LRVFollowButton.h"
#include "app/profile/LRVProfileView.h"
#include "app/profile/LRVProfileViewController.h"
#include "app/profile/LRVUsersProfileDataManager.h"
#include "app/service/LRVAccountManager.h"
#include "app/service/LRVUserAccount.h"
#include "app/service/Post.h"
#include "app/service/User.h"
#include "app/shell/LRVMainTabView.h"
#include "app/timeline/TimelineViewCell.h"
#include "app/timeline/TimelineViewController.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Localization.h"
#include "platform/ui/Button.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/LinkLabel.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"

namespace {

using foundation::localizedString;
using foundation::localizedStringForCount;

// Plays Alice on the application's own screens, while Bob acts only through requests posted to the
// local service with his token. SetUp creates both members, and openBobsProfile then launches the
// application and walks Alice to his profile. From there a test touches the screen or posts as
// Bob, waits for the service's record or for loading to end, and only then compares. A profile
// header is read as one Shown value and held against following(n) or notFollowing(n), and the
// blocks and follows queries confirm that the service agrees with the screen.
class TwoMembersJourneyTest : public localservicetest::SocialJourneyFixture {
  protected:
    void SetUp() override {
        SocialJourneyFixture::SetUp();
        bob = world->signUp("Bob");
        // Gives Bob the public ID that openBobsProfile types into the search; without it that
        // search could not lead to him.
        ASSERT_TRUE(
            world->post("/settings/update/v2", {{"token", bob.token}, {"lirvaneId", "bob_kite"}})
                .ok());
        // A fatal failure inside a helper returns only from that helper, so the wrapper is what
        // stops SetUp here when the sign-up fails.
        ASSERT_NO_FATAL_FAILURE(signUp("Alice"));
        // A missing identifier becomes 0, which the next check refuses, so no test goes on to
        // query follows or blocks for a member who is not there.
        alice = LRVAccountManager::currentAccount().SNSIdentifier().value_or(0);
        ASSERT_NE(alice, 0);
    }
    // Bob's profile, as Alice reaches it: the More tab, find friends, his public ID, his row.
    std::shared_ptr<LRVProfileViewController> openBobsProfile() {
        launch();
        // GoogleTest's ASSERT macros need a void function, so this one gives up by returning null
        // where a screen never appears, and callers must assert the result before using it.
        if (!openFindFriendsMenu())
            return nullptr;
        EXPECT_TRUE(tapOn(localizedString("SETTING_FRIEND_ID_LABEL")));
        if (!waitFor([&] { return top<SettingFriendSearchIDViewController>() != nullptr; }))
            return nullptr;
        advance(1);
        auto search = top<SettingFriendSearchIDViewController>();
        // The tap comes before the typing because insertText goes to the shared keyboard and not
        // to a named field; the search field has to be the one being edited.
        window->tap(centreOf(*search->idSearchBar()->searchField()));
        advance(0.5);
        EXPECT_TRUE(ui::Keyboard::shared().insertText("bob_kite"));
        EXPECT_TRUE(ui::Keyboard::shared().pressReturn());
        // The search was for "bob_kite", but the row is found by the display name "Bob", so this
        // waits for the service's answer and not for the typed text.
        EXPECT_TRUE(waitFor([&] { return find("Bob") != nullptr; }));
        advance(1);
        // The person's name in the row opens the profile.
        EXPECT_TRUE(tapOn("Bob"));
        if (!waitFor([&] { return top<LRVProfileViewController>() != nullptr; }))
            return nullptr;
        auto profile = top<LRVProfileViewController>();
        EXPECT_TRUE(waitFor([&] { return profileSettled(*profile); }));
        advance(1);
        ui::View::layoutPendingViews();
        return profile;
    }
    // An idle manager alone proves little, since it is also idle before a load begins; the user
    // must be present and named Bob as well. Once Bob has loaded, only the loading flag can still
    // make this false, so after a block or an unblock the test first waits for the service's
    // record.
    static bool profileSettled(LRVProfileViewController& profile) {
        return !LRVUsersProfileDataManager::sharedManager().isLoading() && profile.user() &&
               profile.user()->displayName() == std::optional<std::string>("Bob");
    }
    static std::shared_ptr<LRVProfileView> header(LRVProfileViewController& profile) {
        return std::dynamic_pointer_cast<LRVProfileView>(profile.profileView());
    }
    // What the header shows: the follow button's title and Bob's follower count with its
    // title.
    struct Shown {
        std::string button;
        std::string followers;
        std::string followersTitle;
        // Compares all three strings, so one EXPECT_EQ catches a button that changed without its
        // count, or a count whose title kept the wrong form.
        bool operator==(const Shown&) const = default;
        // GoogleTest finds this by argument-dependent lookup and uses it in failure messages;
        // without it a mismatch would print as raw bytes.
        friend void PrintTo(const Shown& shown, std::ostream* out) {
            *out << "{" << shown.button << ", " << shown.followers << " " << shown.followersTitle
                 << "}";
        }
    };
    // A missing title or text becomes an empty string. The expected follower text comes from
    // std::to_string and is never empty, so a header without its count cannot pass.
    static Shown shown(LRVProfileViewController& profile) {
        auto view = header(profile);
        return {view->userFollowButton()->titleForState(ui::ControlStateNormal).value_or(""),
                view->followerLabel()->text().value_or(""),
                view->followerButton()->titleForState(ui::ControlStateNormal).value_or("")};
    }
    // The number is used twice, as the count's text and to choose the title's form: following(1)
    // expects "1" with the wording for one, following(2) expects "2" with the wording for several.
    static Shown following(int followers) {
        return {localizedString("SNS_FOLLOW_BUTTON_FOLLOWING"), std::to_string(followers),
                foundation::localizedStringForCount("SNS_PROFILE_FOLLOWER_BUTTON", followers)};
    }
    // Differs from following only in the button's title. The count is Bob's whole following, not
    // Alice's part in it, so it has to be given separately.
    static Shown notFollowing(int followers) {
        return {localizedString("SNS_FOLLOW_BUTTON_FOLLOW"), std::to_string(followers),
                foundation::localizedStringForCount("SNS_PROFILE_FOLLOWER_BUTTON", followers)};
    }
    // Looks in one direction only, so swapping the arguments asks a different question. A query
    // that yields no value gives -1, which cannot be mistaken for the 0 that means "not blocked".
    std::int64_t blocks(std::int64_t blocker, std::int64_t blocked) {
        return db()
            .integer("SELECT COUNT(*) FROM blocks WHERE blocker_id = ? AND blocked_id = ?",
                     {blocker, blocked})
            .value_or(-1);
    }
    // Taps whichever way the button stands, so the same call follows or unfollows. An overlay left
    // by an earlier action must go first, and the button accepting touches again is taken as the
    // sign that the request has ended.
    void tapFollowButton(LRVProfileViewController& profile) {
        ASSERT_TRUE(waitFor([] { return !ui::ProgressOverlay::isVisible(); }));
        auto button = header(profile)->userFollowButton();
        window->tap(centreOf(*button));
        ASSERT_TRUE(waitFor([&] { return button->isUserInteractionEnabled(); }));
        advance(1);
    }
    // Blocks or unblocks Bob through the profile's menu, once the last message has gone.
    void chooseFromMenu(const std::string& choice) {
        ASSERT_TRUE(waitFor([] { return !ui::ProgressOverlay::isVisible(); }));
        ASSERT_TRUE(tapOn("Profile menu"));
        advance(1);
        // Only picks the entry. Blocking then asks for confirmation in an alert, which the caller
        // has to answer; the unblock step goes straight on to wait for the record.
        ASSERT_TRUE(tapOn(choice));
        advance(1);
    }
    localservicetest::Member bob;
    std::int64_t alice = 0;
};

TEST_F(TwoMembersJourneyTest, FollowStateAndCountsFollowTheServiceThroughBlockAndUnblock) {
    // Bob follows Alice already; she does not follow him.
    ASSERT_TRUE(world
                    ->post("/follows/follow/v2",
                           {{"token", bob.token}, {"userIdentifier", alice}, {"follow", "1"}})
                    .ok());
    auto profile = openBobsProfile();
    ASSERT_TRUE(profile);
    // Bob's follow of Alice does not add to his own followers, so his header starts at 0 with the
    // button offering to follow.
    EXPECT_EQ(shown(*profile), notFollowing(0));

    // She follows him: one follower, read as one.
    ASSERT_NO_FATAL_FAILURE(tapFollowButton(*profile));
    EXPECT_EQ(follows(alice, bob.identifier), 1);
    EXPECT_EQ(shown(*profile), following(1));
    // The plain key must read the same as the form for 2, and the check after it needs the form
    // for 1 to differ; otherwise the comparison with following(1) would say nothing about the
    // singular.
    EXPECT_EQ(localizedString("SNS_PROFILE_FOLLOWER_BUTTON"),
              foundation::localizedStringForCount("SNS_PROFILE_FOLLOWER_BUTTON", 2));
    EXPECT_NE(following(1).followersTitle, following(2).followersTitle);

    // She blocks him: the service ends both follows, and the screen says so.
    ASSERT_NO_FATAL_FAILURE(chooseFromMenu(localizedString("SNS_PROFILE_ACTIONSHEET_BUTTON_1")));
    ASSERT_TRUE(uikittest::pressAlertButton(localizedString("ALERT_BUTTON_YES")));
    // The record is awaited before the screen: the profile already holds Bob, so profileSettled
    // could be true before the block has reached the service.
    ASSERT_TRUE(waitFor([&] { return blocks(alice, bob.identifier) == 1; }));
    ASSERT_TRUE(waitFor([&] { return profileSettled(*profile); }));
    advance(1);
    EXPECT_EQ(profile->user()->block(), std::optional<bool>(true));
    EXPECT_EQ(follows(alice, bob.identifier), 0);
    EXPECT_EQ(follows(bob.identifier, alice), 0);
    EXPECT_EQ(shown(*profile), notFollowing(0));
    // Bob's follow of Alice ended with the block too, so this count drops along with the follower
    // count.
    EXPECT_EQ(header(*profile)->followLabel()->text(), std::optional<std::string>("0"));

    // She unblocks him: neither follows the other, and the screen still says so.
    ASSERT_NO_FATAL_FAILURE(chooseFromMenu(localizedString("SNS_PROFILE_ACTIONSHEET_BUTTON_2")));
    ASSERT_TRUE(waitFor([&] { return blocks(alice, bob.identifier) == 0; }));
    ASSERT_TRUE(waitFor([&] { return profileSettled(*profile); }));
    advance(1);
    // Unblocking removes the block but does not bring back the follows it ended, so the header
    // stays at 0 until she taps again.
    EXPECT_EQ(shown(*profile), notFollowing(0));

    // Her next tap follows him again, on the service and on the screen.
    ASSERT_NO_FATAL_FAILURE(tapFollowButton(*profile));
    EXPECT_EQ(follows(alice, bob.identifier), 1);
    EXPECT_EQ(shown(*profile), following(1));

    // And unfollows him.
    ASSERT_NO_FATAL_FAILURE(tapFollowButton(*profile));
    EXPECT_EQ(follows(alice, bob.identifier), 0);
    EXPECT_EQ(shown(*profile), notFollowing(0));
    ui::ProgressOverlay::dismiss();
}

TEST_F(TwoMembersJourneyTest, FollowingAMemberWhoBlockedHerSaysWhy) {
    auto profile = openBobsProfile();
    ASSERT_TRUE(profile);
    // Bob, on his phone, blocks Alice while his profile is open on hers.
    ASSERT_TRUE(
        world->post("/blocks/add/v1", {{"token", bob.token}, {"blockedUserIdentifier", alice}})
            .ok());
    // Taps directly instead of calling tapFollowButton, which lets more time pass after the
    // request; the refusal's message still has to be on screen for the checks below.
    auto button = header(*profile)->userFollowButton();
    window->tap(centreOf(*button));
    ASSERT_TRUE(waitFor([&] { return button->isUserInteractionEnabled(); }));
    EXPECT_EQ(follows(alice, bob.identifier), 0);
    EXPECT_EQ(shown(*profile), notFollowing(0));
    EXPECT_TRUE(ui::ProgressOverlay::isVisible());
    EXPECT_EQ(ui::ProgressOverlay::sharedView()->status(),
              std::optional<std::string>(localizedString("ERROR_MESSAGE_040")));
    ui::ProgressOverlay::dismiss();
}

TEST_F(TwoMembersJourneyTest, CountsOfOneAndAMentionReadAsTheyShould) {
    // Bob likes and comments on Alice's post and opens it once; then mentions her in his own.
    const localservicetest::Member aliceMember{
        alice, LRVAccountManager::currentAccount().SNSToken().value_or(""), ""};
    const auto photo = foundation::json::integer(
        world->postPhoto(aliceMember, "sea", R"({"mentionUsers":[]})").json, "photo_id");
    ASSERT_GT(photo, 0);
    ASSERT_TRUE(
        world
            ->post("/likes/add/v1",
                   {{"token", bob.token}, {"postIdentifier", photo}, {"commentIdentifier", 0}})
            .ok());
    ASSERT_TRUE(world
                    ->post("/comments/add/v2", {{"token", bob.token},
                                                {"postIdentifier", photo},
                                                {"comment", "lovely"},
                                                {"mentionUserIds", R"({"mentionUsers":[]})"}})
                    .ok());
    ASSERT_TRUE(world->get("/timelines/feed/v2/" + bob.token + "/" + std::to_string(photo)).ok());
    // The mention travels by identifier beside the text: for an identifier of 7 the pieces join
    // into {"mentionUsers":[{"identifier":7}]}.
    ASSERT_TRUE(
        world
            ->postPhoto(bob, "walk with @Alice",
                        R"({"mentionUsers":[{"identifier":)" + std::to_string(alice) + "}]}")
            .ok());

    // Her timeline: one like, one comment, one view.
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_TRUE(tapOn(localizedString("SNS_TAB_MENU_HOME")));
    ASSERT_TRUE(waitFor([&] {
        auto timeline = top<TimelineViewController>();
        return timeline && !timeline->isLoading() && !timeline->timelineItems().empty();
    }));
    advance(1);
    ui::View::layoutPendingViews();
    auto timeline = top<TimelineViewController>();
    std::shared_ptr<TimelineViewCell> cell;
    // Alice's post is searched for by identifier, as its place in the list is not assumed. Posts
    // sit in section 1, with rows matching timelineItems, and the row is scrolled into view and
    // laid out before its cell is asked for.
    for (long row = 0; row < long(timeline->timelineItems().size()) && !cell; ++row) {
        if (timeline->timelineItems()[std::size_t(row)]->identifier() ==
            std::optional<std::int64_t>(photo)) {
            timeline->tableView()->scrollToRowAtIndexPath({1, row},
                                                          ui::TableViewScrollPosition::Top, false);
            ui::View::layoutPendingViews();
            cell = std::dynamic_pointer_cast<TimelineViewCell>(
                timeline->tableView()->cellForRowAtIndexPath({1, row}));
        }
    }
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->likeLabel()->text(),
              std::optional<std::string>(foundation::format(
                  localizedStringForCount("SNS_POST_LIKES_COUNT_TEXT", 1), "1")));
    // This title carries no placeholder: the count and a space are put in front of it, unlike the
    // likes and views, which format "1" into their text.
    EXPECT_EQ(cell->commentButton()->titleForState(ui::ControlStateNormal),
              std::optional<std::string>(
                  "1 " + localizedStringForCount("SNS_POST_COMMENT_BUTTON_TEXT", 1)));
    EXPECT_EQ(cell->viewCountLabel()->text(),
              std::optional<std::string>(foundation::format(
                  localizedStringForCount("SNS_POST_VIEWS_COUNT_TEXT", 1), "1")));
    // Guards the three checks above: if a key read alike for 1 and 2, they would pass without
    // showing that the singular was chosen.
    for (const char* key :
         {"SNS_POST_LIKES_COUNT_TEXT", "SNS_POST_COMMENT_BUTTON_TEXT", "SNS_POST_VIEWS_COUNT_TEXT"})
        EXPECT_NE(localizedStringForCount(key, 1), localizedStringForCount(key, 2)) << key;

    // Her news: the mention is there, with Bob's name.
    ASSERT_TRUE(tapOn(localizedString("SNS_TAB_MENU_NEWS")));
    ASSERT_TRUE(waitFor([&] {
        auto news = top<NotificationViewController>();
        return news && !news->flow().isLoading() && !news->flow().notifications().empty();
    }));
    auto news = top<NotificationViewController>();
    std::shared_ptr<Notification> mention;
    for (const auto& item : news->flow().notifications())
        if (item->action() == 11)
            mention = item;
    ASSERT_TRUE(mention);
    ASSERT_TRUE(mention->user());
    EXPECT_EQ(mention->user()->displayName(), std::optional<std::string>("Bob"));
    advance(1);
    ui::View::layoutPendingViews();
    const std::string text = foundation::format(localizedString("NEWS_V3_TEXT_10"), "Bob");
    bool shown = false;
    // Rows without a cell, or with a cell of another type, are skipped; one row with the exact
    // text is enough.
    for (long row = 0; row < long(news->flow().notifications().size()); ++row) {
        auto item = std::dynamic_pointer_cast<NotificationViewCell>(
            news->tableView()->cellForRowAtIndexPath({0, row}));
        shown = shown || (item && item->attributedLabel()->text() == std::optional(text));
    }
    EXPECT_TRUE(shown) << text;
}

TEST_F(TwoMembersJourneyTest, TabScreensShowTheirLastRowsAndTheTabBarAgain) {
    // A profile opened from the find-friends menu hides the tab bar; back on the menu it
    // shows again.
    ASSERT_NO_FATAL_FAILURE(launch());
    EXPECT_TRUE(tapOn(localizedString("SNS_TAB_MENU_OTHER")));
    advance(1);
    EXPECT_TRUE(tapOn(localizedString("SETTING_FRIEND_TITLE")));
    ASSERT_TRUE(waitFor([&] { return top<SettingFriendViewController>() != nullptr; }));
    auto menu = top<SettingFriendViewController>();
    ASSERT_TRUE(waitFor([&] { return menu->isAccountInfoUpdated() && find("Bob") != nullptr; }));
    advance(1);
    ASSERT_TRUE(tapOn("Bob"));
    ASSERT_TRUE(waitFor([&] { return top<LRVProfileViewController>() != nullptr; }));
    advance(1);
    EXPECT_TRUE(tabBar().tabBarHidden());
    ASSERT_TRUE(tapOn("Back"));
    // Compares with the controller kept earlier, so Back must return to the same menu and not to a
    // new one.
    ASSERT_TRUE(waitFor([&] { return top<SettingFriendViewController>() == menu; }));
    advance(1);
    EXPECT_FALSE(tabBar().tabBarHidden());
    ASSERT_TRUE(tapOn("Back"));
    advance(1);

    // The notification settings scroll their last choice out from under the tab bar.
    ASSERT_TRUE(tapOn(localizedString("SETTINGSNS_SETTING_TITLE")));
    advance(1);
    ASSERT_TRUE(tapOn(localizedString("SETTINGSNS_NOTIFICATION_TITLE")));
    ASSERT_TRUE(waitFor([&] { return top<SettingSNSNotificationViewController>() != nullptr; }));
    auto notifications = top<SettingSNSNotificationViewController>();
    ASSERT_TRUE(waitFor([&] { return notifications->isSyncedWithServer(); }));
    advance(1);
    ASSERT_FALSE(tabBar().tabBarHidden());
    auto scroll = notifications->scrollView();
    // The furthest the content can scroll: content of 700 with a bottom inset of 50 in a view 480
    // high gives 270. Content of 400 would give -30, which the next step raises to 0.
    const double bottom =
        scroll->contentSize().height + scroll->contentInset().bottom - scroll->bounds().height();
    scroll->setContentOffset({0, std::max(0.0, bottom)});
    ui::View::layoutPendingViews();
    auto table = notifications->contactTable();
    auto last = table->cellForRowAtIndexPath(
        ui::IndexPath::indexPathForRow(table->numberOfRowsInSection(0) - 1, 0));
    ASSERT_TRUE(last);
    // Converting to a null view gives window coordinates, as in UIKit, so the row and the tab bar
    // can be compared although they sit in different views.
    const ui::Rect shown =
        last->convertRectToView(last->bounds(), static_cast<const ui::View*>(nullptr));
    const ui::Rect bar = tabBar().tabView()->convertRectToView(
        tabBar().tabView()->bounds(), static_cast<const ui::View*>(nullptr));
    EXPECT_LE(shown.maxY(), bar.y());
    // A row still under the bar would lose this touch to a tab; the same screen staying on top
    // shows that the bar did not take it.
    window->tap(centreOf(*last));
    advance(1);
    EXPECT_EQ(top<SettingSNSNotificationViewController>(), notifications);
}

}  // namespace

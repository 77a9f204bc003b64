// A member's news tab against the local service: another member follows and likes the
// member's post, a third likes it too; the member sees both rows, follows back from the
// follow row, opens the likers from the others link and the post from its picture, where
// the views of the others show, through touches.

#include <gtest/gtest.h>

#include "JourneyFixture.h"
#include "app/news/Notification.h"
#include "app/news/NotificationUser.h"
#include "app/news/NotificationViewCell.h"
#include "app/news/NotificationViewController.h"
#include "app/profile/UsersViewController.h"
#include "app/service/LRVAccountManager.h"
#include "app/service/LRVUserAccount.h"
#include "app/shell/LRVStoryboards.h"
#include "app/timeline/PostViewController.h"
#include "app/timeline/TimelineViewCell.h"
#include "app/uikit/CellButton.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Localization.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/LinkLabel.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableView.h"

namespace {

// Prepares news for one member through direct service requests, then drives the app's news screen
// by touch and checks the result on the screen and in the service's database. The screen sits in a
// navigation controller inside a tab bar, so each screen it opens shows up as a second entry on
// the stack. The steps build on each other: the row positions found first are used for the follow
// back, the likers and the post, and the stack must be back to one entry before the next tap.
class NewsJourneyTest : public localservicetest::JourneyFixture {};

TEST_F(NewsJourneyTest, TheMemberSeesAFollowAndLikesFollowsBackAndOpensTheLikers) {
    ASSERT_NO_FATAL_FAILURE(signUp("Alice"));
    auto& account = LRVAccountManager::currentAccount();
    // Alice is signed up through the app, so her identifier and token are copied from the current
    // account to let the service helper post as her.
    localservicetest::Member alice{account.SNSIdentifier().value_or(0),
                                   account.SNSToken().value_or(""), ""};
    auto bob = world->signUp("Bob");
    auto carol = world->signUp("Carol");
    const auto photo = foundation::json::integer(
        world->postPhoto(alice, "sea", R"({"mentionUsers":[]})").json, "photo_id");
    // The token names who follows and userIdentifier who is followed: Bob follows Alice. The
    // follow back checked further down is the reverse pair.
    ASSERT_TRUE(
        world
            ->post("/follows/follow/v2",
                   {{"token", bob.token}, {"userIdentifier", alice.identifier}, {"follow", "1"}})
            .ok());
    // Two likes on one post are expected to share a single row, so these likes and the follow give
    // two rows, not three.
    for (const auto* liker : {&carol, &bob})
        ASSERT_TRUE(world
                        ->post("/likes/add/v1", {{"token", liker->token},
                                                 {"postIdentifier", photo},
                                                 {"commentIdentifier", 0}})
                        .ok());

    // Two others opened the post on their phones.
    for (const auto* reader : {&bob, &carol})
        ASSERT_TRUE(
            world->get("/timelines/feed/v2/" + reader->token + "/" + std::to_string(photo)).ok());

    LRVStoryboards::registerScenes();
    auto screen = std::dynamic_pointer_cast<NotificationViewController>(
        ui::Storyboard::storyboardWithName(LRVStoryboards::kMainStoryboard)
            ->instantiateViewControllerWithIdentifier(LRVStoryboards::kNotificationIdentifier));
    ASSERT_TRUE(screen);
    auto navigation = std::make_shared<ui::NavigationController>(screen);
    auto tabs = std::make_shared<ui::TabBarController>();
    tabs->setViewControllers({navigation}, false);
    window->setRootViewController(tabs);
    // Both conditions count: a screen that has not begun to load is not loading either, so the
    // wait also asks for the two rows.
    ASSERT_TRUE(runUntil(
        [&] { return !screen->flow().isLoading() && screen->flow().notifications().size() == 2; }));
    ui::View::layoutPendingViews();
    const auto& rows = screen->flow().notifications();
    // The order of the rows is not assumed. If row 0 has action 12, likes is 0 and follow is 1;
    // otherwise likes is 1 and follow is 0, and the checks below confirm both guesses.
    const long likes = rows[0]->action() == 12 ? 0 : 1;
    const long follow = 1 - likes;
    EXPECT_EQ(rows[likes]->action(), 12);
    // Either liker may be the one named in the row; the other is then the single one counted, 2
    // likers - 1 named = 1.
    const auto liker = rows[likes]->user()->identifier();
    EXPECT_TRUE(liker == bob.identifier || liker == carol.identifier);
    EXPECT_EQ(rows[likes]->otherUsersCount(), 1);
    EXPECT_EQ(rows[follow]->action(), 0);

    // Follow back from the follow row.
    auto followRow = std::dynamic_pointer_cast<NotificationViewCell>(
        screen->tableView()->cellForRowAtIndexPath({0, follow}));
    ASSERT_TRUE(followRow);
    ASSERT_FALSE(followRow->followButton()->isHidden());
    window->tap(centreOf(*followRow->followButton()));
    // The button taking touches again is the sign used here that the request is over, so the
    // follows table is read only afterwards.
    ASSERT_TRUE(runUntil([&] { return followRow->followButton()->isUserInteractionEnabled(); }));
    EXPECT_EQ(world->service->world().db().integer(
                  "SELECT COUNT(*) FROM follows WHERE follower_id = ? AND followee_id = ?",
                  {alice.identifier, bob.identifier}),
              1);
    // The notification's own user must have changed too, not only the service's record.
    EXPECT_TRUE(rows[follow]->user()->isFollowed());

    // The others link opens the likers of the post.
    auto likesRow = std::dynamic_pointer_cast<NotificationViewCell>(
        screen->tableView()->cellForRowAtIndexPath({0, likes}));
    ASSERT_TRUE(likesRow);
    const auto links = likesRow->attributedLabel()->links();
    // The second link is the one that leads to the likers; the size check keeps index 1 within
    // range.
    ASSERT_EQ(links.size(), 2u);
    auto point = pointOfLink(*likesRow->attributedLabel(), links[1].url);
    ASSERT_TRUE(point);
    window->tap(*point);
    ASSERT_TRUE(runUntil([&] { return navigation->viewControllers().size() == 2; }));
    auto likers = std::dynamic_pointer_cast<UsersViewController>(navigation->topViewController());
    ASSERT_TRUE(likers);
    EXPECT_EQ(likers->type(), 0u);
    EXPECT_EQ(likers->identifier(), photo);

    // Back on the news, the post's picture opens the post, which shows the two views; her
    // own opening adds none.
    ASSERT_TRUE(tapOn("Back"));
    // The news screen must be alone on the stack again, or the later wait for two entries would be
    // met by the likers screen.
    ASSERT_TRUE(runUntil([&] { return navigation->viewControllers().size() == 1; }));
    advance(1);
    ui::View::layoutPendingViews();
    // The cell is asked for again after the return instead of relying on the pointer taken before
    // the likers screen was opened.
    likesRow = std::dynamic_pointer_cast<NotificationViewCell>(
        screen->tableView()->cellForRowAtIndexPath({0, likes}));
    ASSERT_TRUE(likesRow);
    ASSERT_FALSE(likesRow->targetPostButton()->isHidden());
    window->tap(centreOf(*likesRow->targetPostButton()));
    ASSERT_TRUE(runUntil([&] { return navigation->viewControllers().size() == 2; }));
    advance(1);
    auto detail = std::dynamic_pointer_cast<PostViewController>(navigation->topViewController());
    ASSERT_TRUE(detail);
    // The post and its comments arrive separately, so both are awaited before the table is laid
    // out and read.
    ASSERT_TRUE(runUntil([&] { return detail->post() && detail->isCommentLoad(); }));
    advance(1);
    ui::View::layoutPendingViews();
    // Row 0 of the detail table is the post itself, shown with the timeline's cell.
    auto shown = std::dynamic_pointer_cast<TimelineViewCell>(
        detail->tableView()->cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->viewCountLabel()->text(),
              std::optional<std::string>(foundation::format(
                  foundation::localizedString("SNS_POST_VIEWS_COUNT_TEXT"), "2")));
    // Bob's and Carol's requests give 1 + 1 = 2, and the number stays 2 although Alice has the
    // post open now.
    EXPECT_EQ(
        world->service->world().db().integer("SELECT view_count FROM posts WHERE id = ?", {photo}),
        2);
}

}  // namespace

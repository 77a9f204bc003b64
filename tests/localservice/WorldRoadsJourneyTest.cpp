// Roads a new member takes through the seeded local world, by touches: the seeded shop's
// applicant guidelines open from its lottery; the wallpaper her first follow earns is
// announced in her news, whose link leads to her wallpapers, where it is listed and opens;
// and a post opened by four members shows four views to its author's followers.

#include <gtest/gtest.h>

#include "SocialJourneyFixture.h"
#include "app/news/NotificationFlow.h"
#include "app/news/NotificationViewCell.h"
#include "app/news/NotificationViewController.h"
#include "app/points/LRVHookItemCell.h"
#include "app/points/LRVHookProduct.h"
#include "app/points/LRVHookProductList.h"
#include "app/points/LRVHookProductsDataSource.h"
#include "app/points/SettingIncentiveWallpapersDetailViewCell.h"
#include "app/points/SettingIncentiveWallpapersDetailViewController.h"
#include "app/points/SettingIncentiveWallpapersViewController.h"
#include "app/profile/LRVProfileViewController.h"
#include "app/service/LRVAccountManager.h"
#include "app/service/LRVApplicationMetadata.h"
#include "app/service/NSDictionary+LRVSNSUserIdentityProtocol.h"
#include "app/service/UserFollowManager.h"
#include "app/timeline/PostViewController.h"
#include "app/timeline/PublicViewController.h"
#include "app/timeline/TimelineViewCell.h"
#include "app/timeline/TimelineViewController.h"
#include "app/uikit/LRVWebViewController.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Localization.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/WebView.h"

namespace {

using foundation::localizedString;

// Alice is signed up before launch(), so the application starts with her account in place, and the
// tests then alternate touches with reads of the world's database. signUp and launch are wrapped
// in ASSERT_NO_FATAL_FAILURE because a fatal assertion inside a helper only returns from that
// helper; without the wrapper the test would run on with no account or no screen. Screens are
// compared with their pictures only after the awaited state has come and settle() has run.
class WorldRoadsJourneyTest : public localservicetest::SocialJourneyFixture {
  protected:
    // GoogleTest builds a new fixture for each test and runs its constructor before SetUp, so the
    // flag is already true when set-up begins.
    WorldRoadsJourneyTest() { seeded_ = true; }

    // Takes the lowest id among the members of type 3, so the choice stays the same if there are
    // several. With no such member it gives 0, which the caller has to refuse before building
    // addresses from it.
    std::int64_t seededShop() {
        return db()
            .integer("SELECT id FROM members WHERE user_type = 3 ORDER BY id LIMIT 1")
            .value_or(0);
    }
    // Read from the current account at the time of the call, so it is of use only after signUp;
    // without an identifier it gives 0.
    std::int64_t member() const {
        return LRVAccountManager::currentAccount().SNSIdentifier().value_or(0);
    }
    std::string token() const {
        return LRVAccountManager::currentAccount().SNSToken().value_or("");
    }
};

TEST_F(WorldRoadsJourneyTest, TheShopsApplicantGuidelinesOpenFromItsLottery) {
    ASSERT_NO_FATAL_FAILURE(signUp("Alice"));
    ASSERT_NO_FATAL_FAILURE(launch());
    const std::int64_t shop = seededShop();
    ASSERT_NE(shop, 0);
    // The application must already count this member as a seller before her profile is opened, so
    // this is waited for ahead of the first tap.
    ASSERT_TRUE(waitFor([&] { return LRVApplicationMetadata::isSellerUserID(Json(shop)); }));

    // The official shops of the popular tab, the seeded shop among them.
    ASSERT_TRUE(tapOn(localizedString("SNS_TAB_MENU_POPULAR")));
    settle();
    auto popular = selectedTab();
    ASSERT_TRUE(popular);
    auto shops = std::dynamic_pointer_cast<PublicViewController>(popular->topViewController());
    ASSERT_TRUE(shops);
    // The tab's controller exists before its list has been filled, so the shop's name has to
    // appear before it can be tapped.
    ASSERT_TRUE(waitFor([&] { return find("Lirvane Shop") != nullptr; }));
    settle();
    ASSERT_TRUE(tapOn("Lirvane Shop"));
    auto profile = waitForTop<LRVProfileViewController>();
    ASSERT_TRUE(profile);
    settle();

    // Its limited products; the lottery's guidelines.
    auto cell = limitedProductCell(*profile, std::to_string(shop) + "-lottery");
    // The product's identifier starts with the shop's id: for a shop with id 7 it would be
    // "7-lottery".
    ASSERT_TRUE(cell);
    auto guidelines = cell->guidelinesButton();
    ASSERT_TRUE(guidelines);
    // A hidden button still has a centre to tap, so without this check a missing button would look
    // like a tap that did nothing.
    ASSERT_FALSE(guidelines->isHidden());
    window->tap(centreOf(*guidelines));
    settle();

    // The world's page of the shop's guidelines, in the device's language.
    auto presented =
        std::dynamic_pointer_cast<ui::NavigationController>(tabBar().presentedViewController());
    // The guidelines are presented over the tab bar in a navigation controller of their own, not
    // pushed onto the profile's stack. The cast gives null if nothing, or something else, is
    // presented.
    ASSERT_TRUE(presented);
    auto page = std::dynamic_pointer_cast<LRVWebViewController>(presented->topViewController());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->URL(),
              world->service->baseURL() + "/shops/" + std::to_string(shop) + "/premiums?locale=en");
    auto web = page->webView();
    ASSERT_TRUE(web);
    // A web view that has not begun to load is not loading either, so the blocks are checked too;
    // that also makes reading the first block below valid.
    ASSERT_TRUE(waitFor([&] { return !web->isLoading() && !web->document().blocks().empty(); }));
    settle();
    EXPECT_EQ(web->document().title(), "Applicant guidelines");
    EXPECT_EQ(web->document().blocks()[0].text.string(), "Applicant guidelines");
    EXPECT_EQ(web->document().blocks()[1].text.string(), "Lirvane Shop");
    EXPECT_EQ(web->zoomScale(), 1.0);
    EXPECT_TRUE(looksLike("world_roads_guidelines.png"));
}

TEST_F(WorldRoadsJourneyTest, AWallpaperEarnedIsAnnouncedListedAndOpens) {
    ASSERT_NO_FATAL_FAILURE(signUp("Alice"));
    ASSERT_NO_FATAL_FAILURE(launch());
    // Her first follow (of the seeded Hana) is the follow incentive the application reports.
    const auto hana = db().integer("SELECT id FROM members WHERE lirvane_id = 'hana'");
    ASSERT_TRUE(hana);
    // Empty until a callback answers, then true or false. The wait therefore ends on a failure as
    // well, and the assertion after it tells the two apart.
    std::optional<bool> followed;
    UserFollowManager::sendFollow(
        LRVAccountManager::currentSession(), true,
        LRVSNSUserDictionaryIdentity(Json{{"identifier", *hana}}),
        [&](bool succeeded, std::int64_t) { followed = succeeded; },
        [&](const foundation::Error&) { followed = false; });
    ASSERT_TRUE(waitFor([&] { return followed.has_value(); }));
    ASSERT_TRUE(*followed);
    // The follow's answer does not show that the incentive is stored, so its row is awaited before
    // the news is opened. COUNT returns a row even when nothing matches, so the value goes from 0
    // to 1.
    ASSERT_TRUE(waitFor([&] {
        return db().integer(
                   "SELECT COUNT(*) FROM incentives WHERE member_id = ? AND "
                   "incentive_id = 8",
                   {member()}) == 1;
    }));

    // Her news says so, and leads to her wallpapers.
    ASSERT_TRUE(tapOn(localizedString("SNS_TAB_MENU_NEWS")));
    settle();
    auto news = top<NotificationViewController>();
    ASSERT_TRUE(news);
    ASSERT_TRUE(tapOn(localizedString("SNS_NOTIFICATION_MENU_TITLE_1")));
    ASSERT_TRUE(waitFor([&] {
        for (const auto& item : news->flow().notifications())
            if (item->action() == 9)
                return true;
        return false;
    }));
    settle();
    long row = -1;
    // An item's index is its row in section 0, so a match at index 2 is looked up as {0, 2}. The
    // loop does not stop at a match, so the last one wins, and -1 is left when there is none.
    for (std::size_t i = 0; i < news->flow().notifications().size(); ++i)
        if (news->flow().notifications()[i]->action() == 9)
            row = long(i);
    ASSERT_GE(row, 0);
    auto announced = std::dynamic_pointer_cast<NotificationViewCell>(
        news->tableView()->cellForRowAtIndexPath({0, row}));
    ASSERT_TRUE(announced);
    EXPECT_EQ(announced->attributedLabel()->text(),
              "The wallpaper \u201cFriends\u201d is now yours.\nSee your wallpapers");
    EXPECT_TRUE(looksLike("world_roads_reward_news.png"));
    const auto links = announced->attributedLabel()->links();
    ASSERT_EQ(links.size(), 1u);
    // The link carries a plain key, not a web address; the same key finds the spot to tap.
    EXPECT_EQ(links[0].url, "celeb_1_1");
    // The link covers only part of the label, so a tap at the label's centre could miss it.
    auto point = pointOfLink(*announced->attributedLabel(), links[0].url);
    ASSERT_TRUE(point);
    window->tap(*point);

    // The More tab shows her wallpapers: the one she earned open, the others locked.
    ASSERT_TRUE(
        waitFor([&] { return top<SettingIncentiveWallpapersViewController>() != nullptr; }));
    settle();
    // Tabs count from 0, so this is the fourth: the link has moved her off the news tab.
    EXPECT_EQ(tabBar().selectedIndex(), 3);
    EXPECT_TRUE(find("Locked wallpaper 2"));
    ASSERT_TRUE(find("Wallpaper 1"));
    // The thumbnail can be found before it accepts touches, and a tap made then would open
    // nothing. It is looked up again on each pass in case the view has been replaced.
    ASSERT_TRUE(waitFor([&] {
        auto thumbnail = find("Wallpaper 1");
        return thumbnail && thumbnail->isUserInteractionEnabled();
    }));
    settle();
    EXPECT_TRUE(looksLike("world_roads_reward_wallpapers.png"));
    ASSERT_TRUE(tapOn("Wallpaper 1"));
    auto detail = waitForTop<SettingIncentiveWallpapersDetailViewController>();
    ASSERT_TRUE(detail);
    // The cell can be there before its picture, so the image itself is awaited; otherwise the
    // comparison could catch an empty frame.
    ASSERT_TRUE(waitFor([&] {
        auto cell = std::dynamic_pointer_cast<SettingIncentiveWallpapersDetailViewCell>(
            detail->wallpapersTable()->cellForRowAtIndexPath({0, 0}));
        return cell && !cell->detailImageView()->image().empty();
    }));
    settle();
    EXPECT_TRUE(looksLike("world_roads_reward_opened.png"));
}

TEST_F(WorldRoadsJourneyTest, APostOpenedByFourMembersShowsFourViews) {
    // Bob's post, opened on the phones of three members (their post screens load its newest
    // comments, as the screen does whenever it shows a post).
    auto bob = world->signUp("Bob");
    const auto post = foundation::json::integer(
        world->postPhoto(bob, "Boats at dusk #harbour", R"({"mentionUsers":[]})").json, "photo_id");
    ASSERT_NE(post, 0);
    for (const char* name : {"Carol", "Dave", "Erin"}) {
        auto reader = world->signUp(name);
        // This request alone counts as a reader's view, as no screen is opened for her. One failed
        // answer would leave the count below the three expected on Home.
        ASSERT_TRUE(
            world->get("/comments/get/v2/" + reader.token + "/" + std::to_string(post) + "/0")
                .ok());
    }

    // Alice follows Bob, finds his post on her Home and opens it: the fourth.
    ASSERT_NO_FATAL_FAILURE(signUp("Alice"));
    // Sent after signUp, which supplies the token, and before launch, so that Home's first load
    // already includes Bob's post.
    ASSERT_TRUE(
        world
            ->post("/follows/follow/v2",
                   {{"token", token()}, {"userIdentifier", bob.identifier}, {"follow", "1"}})
            .ok());
    ASSERT_NO_FATAL_FAILURE(launch());
    auto home = selectedTab();
    ASSERT_TRUE(home);
    auto timeline = std::dynamic_pointer_cast<TimelineViewController>(home->topViewController());
    ASSERT_TRUE(timeline);
    auto views = [&](const char* count) {
        return foundation::format(localizedString("SNS_POST_VIEWS_COUNT_TEXT"), count);
    };
    // Fetched anew on each call, since a refresh may put another cell in the row. The posts are in
    // section 1, so timeline item 0 is at {1, 0}.
    auto shownCell = [&] {
        return std::dynamic_pointer_cast<TimelineViewCell>(
            timeline->tableView()->cellForRowAtIndexPath({1, 0}));
    };
    // The order matters: the list is known to be non-empty before its first item is read.
    ASSERT_TRUE(waitFor([&] {
        return !timeline->isLoading() && !timeline->timelineItems().empty() &&
               timeline->timelineItems()[0]->identifier() == std::optional<std::int64_t>(post);
    }));
    settle();
    ASSERT_TRUE(shownCell());
    // Still three: listing the post on Home adds no view, only opening it does.
    EXPECT_EQ(shownCell()->viewCountLabel()->text(), std::optional<std::string>(views("3")));
    ASSERT_TRUE(tapOn("Photo"));
    auto detail = waitForTop<PostViewController>();
    ASSERT_TRUE(detail);
    // Loading the comments is what counts the view, so once they are here the stored count can be
    // read straight away: 3 + 1 = 4.
    ASSERT_TRUE(waitFor([&] { return detail->isCommentLoad(); }));
    EXPECT_EQ(db().integer("SELECT view_count FROM posts WHERE id = ?", {post}), 4);
    settle();

    // Back on Home, pulled to refresh: four views.
    ASSERT_TRUE(tapOn("Back"));
    ASSERT_TRUE(waitFor([&] { return home->topViewController() == timeline; }));
    settle();
    // Converting to a null view gives window coordinates, which the drag below needs.
    const ui::Rect table = timeline->tableView()->convertRectToView(
        timeline->tableView()->bounds(), static_cast<const ui::View*>(nullptr));
    // Starts 20 points under the table's top and pulls 200 down: with the table at 64, from 84 to
    // 284.
    window->drag({160, table.y() + 20}, {160, table.y() + 220}, 10, 0.05);
    // Not loading is also true before the refresh begins, so the wait is for the new count itself;
    // the cell is checked for null because the table may be reloading.
    ASSERT_TRUE(waitFor([&] {
        auto cell = shownCell();
        return !timeline->isLoading() && cell &&
               cell->viewCountLabel()->text() == std::optional<std::string>(views("4"));
    }));
    settle();
    // Scrolled to the counts under the photo.
    timeline->tableView()->setContentOffset({0, 300});
    settle();
    EXPECT_TRUE(looksLike("world_roads_four_views.png"));
}

}  // namespace

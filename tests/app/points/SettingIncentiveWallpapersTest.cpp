// The incentive wallpaper group screen and its detail pager, against the stand-in service
// and the photo library of the sandbox.

#include <gtest/gtest.h>

#include <future>

#include "PointsTestSupport.h"
#include "app/account/AccountPorts.h"
#include "app/account/LRVRegistrationScenes.h"
#include "app/points/PointsPorts.h"
#include "app/points/PointsScenes.h"
#include "app/points/SettingIncentiveWallpapersDetailViewCell.h"
#include "app/points/SettingIncentiveWallpapersDetailViewController.h"
#include "app/points/SettingIncentiveWallpapersViewCell.h"
#include "app/points/SettingIncentiveWallpapersViewController.h"
#include "app/service/IncentiveWallpaperManager.h"
#include "app/service/LRVAccountTestSupport.h"
#include "app/shell/AccountPortAdapters.h"
#include "app/shell/PointsPortAdapters.h"
#include "app/social/LRVRegistrationNavigationController.h"
#include "app/support/UserDefaultManager.h"
#include "app/uikit/KVTCustomAlertView.h"
#include "platform/display/Screenshot.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Sandbox.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/ImageIO.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/ui/Button.h"
#include "platform/ui/CircularProgressView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"
#include "support/Screenshots.h"
#include "support/StandInService.h"

namespace {

using testsupport::CannedResponse;

using pointstest::picture;
using pointstest::stampsOf;

// Each case starts as member 5 with group 3 already downloaded. Cases reach the screens through
// showGroup or openDetail, which also fill navigation, and then touch, wait and read the views.
class SettingIncentiveWallpapersTest : public uikittest::WindowFixture {
  protected:
    // The routes are registered before the download that needs them. The fatal assertion at the
    // end keeps a case's body from running when no list arrived.
    void SetUp() override {
        WindowFixture::SetUp();
        foundation::Config::shared().set("timeZone", "UTC");
        service.useForAllEndpoints();
        accounttest::becomeMember(5);
        PointsScenes::registerScenes(PointsPortAdapters::make());
        // The registration screens, which the shell registers at start-up.
        LRVRegistrationScenes::registerStoryboard(AccountPortAdapters::make());
        // Seven wallpapers: 1, 2 and 6 completed, 3 shown unlocked but not completed.
        const int types[] = {1, 1, 2, 0, 0, 1, 0};
        Json wallpapers = Json::array();
        // The identifiers count from 1 and the array from 0, so wallpaper 3 takes types[2], which
        // is 2. Dividing by 8 keeps the hues between 0.125 and 0.875, inside the range picture
        // expects, and gives each wallpaper its own colours.
        for (int i = 1; i <= 7; ++i) {
            std::string small = "/pictures/s" + std::to_string(i) + ".jpg";
            std::string large = "/pictures/l" + std::to_string(i) + ".jpg";
            // Thumbnails are 180 points wide here. The reuse test relies on that width to tell
            // them from its own 90-point picture.
            service.route("GET", small,
                          CannedResponse::text(picture(180, 270, i / 8.0), "image/jpeg"));
            service.route("GET", large,
                          CannedResponse::text(picture(320, 568, i / 8.0), "image/jpeg"));
            // The description carries a backslash and an n as two characters, not a line break.
            // The first test checks that the slot's caption shows a real one.
            wallpapers.push_back({{"widentifier", i},
                                  {"wcompleteType", types[i - 1]},
                                  {"wdescription", "Follow someone\\nto get it"},
                                  {"wimageUrlSmall", service.url(small)},
                                  {"wimageUrl", service.url(large)},
                                  {"wlimitDateFrom", "2025-01-01"},
                                  {"wlimitDateTo", "2027-01-01"}});
        }
        groups = Json::array({{{"wgIdentifier", 3},
                               {"wgDisplayTitle", "First steps"},
                               {"wgDescription",
                                "Use the app to collect wallpapers.\\nHow "
                                "many can you get?"},
                               {"wallpaperDataDto", wallpapers}}});
        // The token in the path belongs to the member made above. A device-only user asks another
        // path, which becomeDeviceOnly serves.
        service.route("GET", "/service/incentiveWallpapers/getAll/v1/token-5",
                      CannedResponse::json({{"status", "1"}, {"wallpaperGroupDtoList", groups}}));
        ASSERT_TRUE(downloadGroups());
    }
    // The account's groups fetched anew; whether an answer came.
    bool downloadGroups() {
        bool done = false;
        // The callback ignores its argument, so an answer without a usable list counts as done
        // too.
        IncentiveWallpaperManager::getIncentiveWallpaperWithComplete(
            [&](const std::optional<Json>&) { done = true; }, nullptr);
        return runUntil([&] { return done; });
    }
    // The sign-up flow, the overlay and the screen bounds are shared by the whole process and
    // would leak into the next case. The bounds are put back because one test shrinks the screen
    // to 480 points.
    void TearDown() override {
        LRVRegistrationNavigationController::dismiss();
        ui::ProgressOverlay::dismiss();
        ui::Screen::mainScreen().setBounds({0, 0, 320, 568});
        WindowFixture::TearDown();
    }

    // The group screen of group 3, shown in a navigation controller.
    std::shared_ptr<SettingIncentiveWallpapersViewController> showGroup() {
        auto screen = std::dynamic_pointer_cast<SettingIncentiveWallpapersViewController>(
            ui::Storyboard::storyboardWithName("UserSettingStoryboard")
                ->instantiateViewControllerWithIdentifier("SettingIncentiveWallpapers"));
        EXPECT_TRUE(screen);
        // The check above only records the failure, as a fatal gtest assertion cannot be used in a
        // function that returns a value. Callers get null and assert on it themselves.
        if (!screen)
            return nullptr;
        // The group is chosen before the window shows the screen, so that its first build has a
        // group to look up.
        screen->setWgIdentifier(3);
        navigation = std::make_shared<ui::NavigationController>(screen);
        window->setRootViewController(navigation);
        // Lays the views out now, so callers can read frames and touch slots straight away.
        ui::View::layoutPendingViews();
        return screen;
    }
    // Null when the table gives no cell for the row or one of another class. Rows hold three
    // slots, so wallpaper 5 is in row 1, slot 1.
    std::shared_ptr<SettingIncentiveWallpapersViewCell> row(
        SettingIncentiveWallpapersViewController& screen, long index) {
        return std::dynamic_pointer_cast<SettingIncentiveWallpapersViewCell>(
            screen.wgTable()->cellForRowAtIndexPath(ui::IndexPath::indexPathForRow(index, 0)));
    }
    // Meant to be polled: a missing cell or picture gives false and the caller tries again. Seven
    // wallpapers leave two of the nine slots hidden, and those are skipped because no picture will
    // ever come for them.
    bool thumbnailsArrived(SettingIncentiveWallpapersViewController& screen) {
        for (long r = 0; r < 3; ++r) {
            auto cell = row(screen, r);
            if (!cell)
                return false;
            for (int k = 0; k < 3; ++k) {
                if (!cell->views()[k]->isHidden() && cell->backImageViews()[k]->image().empty())
                    return false;
            }
        }
        return true;
    }
    // The detail screen opened from the group screen's wallpaper `identifier`.
    std::shared_ptr<SettingIncentiveWallpapersDetailViewController> openDetail(long identifier) {
        // Works for slots shown unlocked only, since a locked slot carries the label "Locked
        // wallpaper" and its number. Null means that the tap found nothing or that another screen
        // is on top.
        auto screen = showGroup();
        if (!screen || !tapOn("Wallpaper " + std::to_string(identifier)))
            return nullptr;
        advance(1);
        auto detail = std::dynamic_pointer_cast<SettingIncentiveWallpapersDetailViewController>(
            navigation->topViewController());
        ui::View::layoutPendingViews();
        return detail;
    }
    // Leaves membership and stores the device-only list: group 3 with every slot locked.
    void becomeDeviceOnly() {
        // Membership has to go first: the download at the end picks its path by the account's
        // state, and a member would fetch the token-5 list again.
        LRVAccountManager::currentAccount().updateAccountWithTransactionIgnoreErrors(
            [](LRVMutableUserAccount& m) { m.setLevelToROMDeleteIDSInfo(true); });
        // The device-only path ends in the language, so the language is fixed to match the route
        // below.
        foundation::Config::shared().set("languages", Json::array({"en"}));
        // Works on a copy, so groups and the member's route keep the real types. A user who signs
        // up later in a test then receives wallpapers 1, 2 and 6 as completed.
        Json locked = groups;
        for (Json& wallpaper : locked[0]["wallpaperDataDto"])
            wallpaper["wcompleteType"] = 0;
        service.route("GET", "/service/incentiveWallpapers/getAll/v1r/en",
                      CannedResponse::json({{"status", "1"}, {"wallpaperGroupDtoList", locked}}));
        ASSERT_TRUE(downloadGroups());
    }
    testsupport::StandInService service;
    // The member's group list as SetUp served it, and the source of the locked list for
    // device-only users.
    Json groups;
    // Empty until showGroup fills it. Tests read its top controller to see which screen a touch
    // led to.
    std::shared_ptr<ui::NavigationController> navigation;
};

// Follows the badge from the download to the screen, then checks the layout and the three kinds of
// slot: unlocked, locked and hidden.
TEST_F(SettingIncentiveWallpapersTest, TheGroupShowsItsSlotsAndClearsItsBadge) {
    // Three wallpapers have type 1. Wallpaper 3, with type 2, looks unlocked but adds nothing to
    // the badge.
    EXPECT_EQ(IncentiveWallpaperManager::sharedManager().getNewBadgeCountWithWGidentifier(3), 3);
    auto screen = showGroup();
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->navigationItem()->title(), std::optional<std::string>("First steps"));
    EXPECT_EQ(IncentiveWallpaperManager::sharedManager().getNewBadgeCountWithWGidentifier(3), 0);
    auto table = screen->wgTable();
    // Seven wallpapers at three to a row need three rows, and the table grows to its full 435
    // points.
    EXPECT_EQ(table->numberOfRowsInSection(0), 3);
    EXPECT_EQ(table->frame().height(), 3 * 145);
    // The frames hang on one another: the table starts 20 points below the description and the
    // container ends 20 points below the table. A change in the text's height moves everything
    // under it.
    EXPECT_EQ(table->frame().y(), screen->decriptionLabel()->frame().maxY() + 20);
    EXPECT_EQ(screen->inView()->frame().height(), table->frame().maxY() + 20);

    auto first = row(*screen, 0);
    ASSERT_TRUE(first);
    // A hidden rock view means that the slot is unlocked.
    EXPECT_TRUE(first->rockViews()[0]->isHidden());
    EXPECT_TRUE(first->rockViews()[2]->isHidden()) << "type 2 shows unlocked";
    // The button's tag holds the wallpaper's identifier, so the middle slot of the first row has
    // 2.
    EXPECT_EQ(first->buttons()[1]->tag(), 2);
    auto second = row(*screen, 1);
    EXPECT_FALSE(second->rockViews()[0]->isHidden());
    EXPECT_EQ(second->titleLabels()[0]->text(),
              std::optional<std::string>("Follow someone\nto get it"));
    // Only wallpaper 7 is left for this row, so its second and third slots are hidden.
    auto last = row(*screen, 2);
    EXPECT_FALSE(last->views()[0]->isHidden());
    EXPECT_TRUE(last->views()[1]->isHidden());
    EXPECT_TRUE(last->views()[2]->isHidden());

    // The picture is compared only after every visible thumbnail is in. Otherwise the result would
    // depend on how fast the requests end.
    ASSERT_TRUE(runUntil([&] { return thumbnailsArrived(*screen); }));
    ui::View::layoutPendingViews();
    EXPECT_TRUE(testsupport::matchesScreenshot(display::Screenshot::capture(*window, 2),
                                               "points/incentive_wallpapers.png"));
}

// The same usage event is stamped for both touches, and its flag tells them apart: 1 for a locked
// slot, 2 for an unlocked one.
TEST_F(SettingIncentiveWallpapersTest, ALockedSlotExplainsAndAnUnlockedOneOpensTheDetail) {
    auto screen = showGroup();
    ASSERT_TRUE(screen);
    ASSERT_TRUE(tapOn("Locked wallpaper 4"));
    auto stamped = stampsOf("4840");
    ASSERT_EQ(stamped.size(), 1u);
    EXPECT_EQ(stamped[0].attributes["celeb_paper_get_flg"], 1);
    // The tapped identifier is stamped as text, while the save event further down stamps its
    // identifier as a number.
    EXPECT_EQ(stamped[0].attributes["tap_celeb_paper_id"], "4");
    auto alert = KVTCustomAlertView::currentAlertView();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(),
              std::optional<std::string>("Do what the caption says to get this wallpaper."));
    // The alert is closed and given a second to go, so that the next touch reaches the slot.
    alert->dismiss();
    advance(1);

    ASSERT_TRUE(tapOn("Wallpaper 2"));
    advance(1);
    auto detail = std::dynamic_pointer_cast<SettingIncentiveWallpapersDetailViewController>(
        navigation->topViewController());
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->wIdentifier(), 2);
    EXPECT_EQ(detail->wgIdentifier(), 3);
    EXPECT_TRUE(detail->transNavi());
    // stampsOf reads all stamps again, so the locked touch is still at index 0 and the new one is
    // at index 1.
    stamped = stampsOf("4840");
    ASSERT_EQ(stamped.size(), 2u);
    EXPECT_EQ(stamped[1].attributes["celeb_paper_get_flg"], 2);
}

// The touch on a locked slot opens the sign-up flow, and everything else waits until that flow
// closes: first the stamp, then the new list, then the alert.
TEST_F(SettingIncentiveWallpapersTest, ADeviceOnlyUserWhoSignsUpGetsTheWallpapersThenTheAlert) {
    becomeDeviceOnly();
    auto screen = showGroup();
    ASSERT_TRUE(screen);
    // Wallpaper 1 is completed for the member but locked in the device-only list. That makes the
    // arrival of the new list visible in this slot.
    ASSERT_FALSE(row(*screen, 0)->rockViews()[0]->isHidden());
    ASSERT_TRUE(tapOn("Locked wallpaper 1"));
    advance(1);
    auto flow = LRVRegistrationNavigationController::shownNavigationController();
    ASSERT_TRUE(flow);
    EXPECT_EQ(flow->previousViewType(), 19);
    EXPECT_TRUE(stampsOf("4840").empty()) << "nothing before the flow closes";

    // The account becomes a member before the flow closes, because the screen looks at the account
    // on closing. Closed the other way round, it would count as a sign-up given up, as in the next
    // test.
    accounttest::becomeMember(5);
    LRVRegistrationNavigationController::dismiss();
    auto stamped = stampsOf("4840");
    ASSERT_EQ(stamped.size(), 1u);
    // Still 1, although the member owns wallpaper 1: the stamp is there as soon as the flow
    // closes, before the new list has unlocked the slot.
    EXPECT_EQ(stamped[0].attributes["celeb_paper_get_flg"], 1);
    EXPECT_EQ(stamped[0].attributes["tap_celeb_paper_id"], "1");
    // The member's list arrives and the slot is unlocked before the alert shows.
    ASSERT_TRUE(runUntil([&] { return row(*screen, 0)->rockViews()[0]->isHidden(); }));
    EXPECT_FALSE(KVTCustomAlertView::currentAlertView());
    // Together the two steps put the alert between 0.9 and 1.1 seconds after the slot was seen
    // unlocked, so it must neither come at once nor much later.
    advance(0.9);
    EXPECT_FALSE(KVTCustomAlertView::currentAlertView());
    advance(0.2);
    auto alert = KVTCustomAlertView::currentAlertView();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(),
              std::optional<std::string>("Do what the caption says to get this wallpaper."));
    alert->dismiss();
}

// Closing the flow without an account must leave no trace: no stamp, no alert and no new download.
TEST_F(SettingIncentiveWallpapersTest, ADeviceOnlyUserWhoClosesTheSignUpGetsNothingMore) {
    becomeDeviceOnly();
    auto screen = showGroup();
    ASSERT_TRUE(screen);
    // The thumbnails' own requests are counted before the touch, not after it.
    ASSERT_TRUE(runUntil([&] { return thumbnailsArrived(*screen); }));
    const auto requests = service.requests().size();
    ASSERT_TRUE(tapOn("Locked wallpaper 4"));
    advance(1);
    ASSERT_TRUE(LRVRegistrationNavigationController::shownNavigationController());
    LRVRegistrationNavigationController::dismiss();
    // Two seconds is well past the delay of about one second that the alert has after a sign-up,
    // so an alert that was merely late would show here.
    advance(2);
    EXPECT_TRUE(stampsOf("4840").empty());
    EXPECT_FALSE(KVTCustomAlertView::currentAlertView());
    // An unchanged count shows that closing the flow did not start a download.
    EXPECT_EQ(service.requests().size(), requests);
}

TEST_F(SettingIncentiveWallpapersTest, ANewMembersFailedDownloadShowsTheErrorAndKeepsTheList) {
    becomeDeviceOnly();
    auto screen = showGroup();
    ASSERT_TRUE(screen);
    // Replaces the good answer from SetUp for the member's path. The device-only list is already
    // on the screen and must outlive the failed download.
    service.route("GET", "/service/incentiveWallpapers/getAll/v1/token-5",
                  CannedResponse::json({{"status", "0"}}, 500));
    ASSERT_TRUE(tapOn("Locked wallpaper 4"));
    advance(1);
    accounttest::becomeMember(5);
    LRVRegistrationNavigationController::dismiss();
    ASSERT_TRUE(runUntil([] { return ui::ProgressOverlay::isVisible(); }));
    // Waits longer than the alert's usual delay, so its absence means that the failure cancelled
    // it.
    advance(2);
    EXPECT_FALSE(KVTCustomAlertView::currentAlertView());
    // Three rows mean that the seven old wallpapers are still listed.
    EXPECT_EQ(screen->wgTable()->numberOfRowsInSection(0), 3);
}

TEST_F(SettingIncentiveWallpapersTest, ALateThumbnailForAReusedSlotIsDropped) {
    // The first thumbnail, smaller than the others, is held back until the slot that
    // asked for it shows another wallpaper.
    std::promise<void> release;
    // The handler must be copyable and may run more than once, which a plain future does not
    // allow. If an assertion ends the test early, the promise's destructor makes the future ready,
    // so the handler does not wait for ever.
    std::shared_future<void> released = release.get_future().share();
    const std::string late = picture(90, 90, 0.5);
    service.route("GET", "/pictures/s1.jpg", [released, late](const auto&) {
        released.wait();
        return CannedResponse::text(late, "image/jpeg");
    });
    auto screen = showGroup();
    ASSERT_TRUE(screen);
    auto first = row(*screen, 0);
    // The last row's picture arrives while the first is still held back, so the held request does
    // not block the others.
    ASSERT_TRUE(runUntil([&] { return !row(*screen, 2)->backImageViews()[0]->image().empty(); }));

    // Shown again, the rows take their cells from the reuse pool in another order.
    screen->viewWillAppear(false);
    // Finds the row that now uses the old first cell. Both failures end at the assertion below: -1
    // if no row uses it, 0 if it stayed where it was.
    long shown = -1;
    for (long r = 0; r < 3; ++r) {
        if (row(*screen, r) == first)
            shown = r;
    }
    ASSERT_GT(shown, 0) << "the first row's cell now shows another row";
    // Remembered so that the end of the test can tell that the cell was not reused once more in
    // the meantime.
    const long identifier = first->buttons()[0]->tag();
    ASSERT_NE(identifier, 1);
    EXPECT_EQ(first->backImageViews()[0]->image().width(), 180) << "cached, shown at once";

    release.set_value();
    // Waiting for the 90-point picture in row 0 proves that the late answer was delivered. Without
    // this, the last checks could pass simply because nothing had arrived yet.
    ASSERT_TRUE(
        runUntil([&] { return row(*screen, 0)->backImageViews()[0]->image().width() == 90; }));
    advance(1);
    EXPECT_EQ(first->buttons()[0]->tag(), identifier);
    // The late picture went to the row that shows wallpaper 1 now, not to the cell that first
    // asked for it.
    EXPECT_EQ(first->backImageViews()[0]->image().width(), 180);
}

// The completed wallpapers are 1, 2 and 6, as pages 0, 1 and 2. The table holds them in reverse,
// so page p is in row 3 - 1 - p and page 0 is the last row.
TEST_F(SettingIncentiveWallpapersTest, TheDetailPagesThroughTheCompletedWallpapersReversed) {
    auto detail = openDetail(2);
    ASSERT_TRUE(detail);
    auto table = detail->wallpapersTable();
    EXPECT_EQ(table->numberOfRowsInSection(0), 3) << "type 2 is not completed";
    EXPECT_EQ(detail->pageIndex(), 1);
    // Wallpaper 2 is page 1, so its row is 3 - 1 - 1 = 1, and one row of 320 points gives this
    // offset.
    EXPECT_EQ(table->contentOffset().y, 320) << "row n - 1 - p";
    EXPECT_LE(detail->saveButton()->frame().maxY(), 568 - 49)
        << "whole above the tab bar on a 568-point screen";
    EXPECT_GE(detail->saveButton()->frame().y(), detail->bgView()->frame().maxY())
        << "below the pager";

    // Offset 0 is row 0, which is page 3 - 1 - 0 = 2, wallpaper 6. The delegate method is called
    // by hand because the offset was set without a drag that could slow down and end.
    table->setContentOffset({0, 0});
    detail->scrollViewDidEndDecelerating(*table);
    EXPECT_EQ(detail->pageIndex(), 2);

    auto page = std::dynamic_pointer_cast<SettingIncentiveWallpapersDetailViewCell>(
        table->cellForRowAtIndexPath(ui::IndexPath::indexPathForRow(0, 0)));
    ASSERT_TRUE(page);
    // The page loads its large picture on its own, and the progress view must be gone once the
    // picture is there.
    ASSERT_TRUE(runUntil([&] { return !page->detailImageView()->image().empty(); }));
    EXPECT_TRUE(page->progressView()->isHidden());
    ui::View::layoutPendingViews();
    EXPECT_TRUE(testsupport::matchesScreenshot(display::Screenshot::capture(*window, 2),
                                               "points/incentive_wallpapers_detail.png"));
}

// A drag from the window's left edge goes back to the group, even where it starts on the
// pager that takes sideways drags for its pages.
TEST_F(SettingIncentiveWallpapersTest, ALeftEdgeDragLeavesTheDetail) {
    auto detail = openDetail(2);
    ASSERT_TRUE(detail);
    const double before = detail->wallpapersTable()->contentOffset().y;
    // Starts 4 points from the left edge, at a height where the pager lies. Both the navigation's
    // back gesture and the pager could claim it, and the unchanged offset shows that only the
    // first did.
    window->drag({4, 300}, {260, 300}, 8, 0.02);
    advance(1);
    EXPECT_NE(navigation->topViewController(), detail);
    EXPECT_EQ(detail->wallpapersTable()->contentOffset().y, before) << "the pager did not move";
}

// Wallpaper 3 has type 2: its slot opens the detail, but it has no page there. Page 0 is shown
// instead, in row 2, hence 2 * 320 = 640.
TEST_F(SettingIncentiveWallpapersTest, AWallpaperNotAmongTheCompletedOpensTheFirstPage) {
    auto detail = openDetail(3);
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->pageIndex(), 0);
    EXPECT_EQ(detail->wallpapersTable()->contentOffset().y, 640);
}

TEST_F(SettingIncentiveWallpapersTest, SavingReachesThePhotoLibraryOrEndsWithAnEnabledButton) {
    struct Case {
        const char* authorization;
        bool folderIsAFile;
        bool saved;
    };
    // The folder case must stay last. It changes the photo folder and the loop never sets it back,
    // so a case after it would fail to save as well.
    const Case cases[] = {
        {"authorized", false, true}, {"denied", false, false}, {"authorized", true, false}};
    auto detail = openDetail(6);
    ASSERT_TRUE(detail);
    // Wallpaper 6 is the last of the three completed ones, so its page is 2.
    EXPECT_EQ(detail->pageIndex(), 2);
    // The button stays off until the album answers.
    detail->tapSave(nullptr);
    // Checked right after the call, before any time passes, to catch the button while the save is
    // still running.
    EXPECT_FALSE(detail->saveButton()->isEnabled());
    ASSERT_TRUE(runUntil([&] { return detail->saveButton()->isEnabled(); }));
    KVTCustomAlertView::currentAlertView()->dismiss();
    advance(1);
    for (const auto& c : cases) {
        foundation::Config::shared().set("photos.authorization", c.authorization);
        if (c.folderIsAFile) {
            auto file = foundation::Sandbox::caches() / "not-a-folder";
            // A plain file stands where the folder should be, so the save fails although access is
            // granted.
            ASSERT_TRUE(foundation::FileManager::writeToFile(std::string_view("x"), file, true));
            foundation::Config::shared().set("photos.folder", file.string());
        }
        auto before = media::PhotoLibrary::shared().assets(media::PhotoLibrary::kSavedPhotosName);
        ASSERT_TRUE(tapOn("Save wallpaper"));
        // The button comes back after a success and after a failure alike, so it marks the end of
        // the save for every case.
        ASSERT_TRUE(runUntil([&] { return detail->saveButton()->isEnabled(); })) << c.authorization;
        auto after = media::PhotoLibrary::shared().assets(media::PhotoLibrary::kSavedPhotosName);
        // Compared as a difference, because the save before the loop has already put a picture in
        // the album.
        EXPECT_EQ(after.size() - before.size(), c.saved ? 1u : 0u) << c.authorization;
        auto alert = KVTCustomAlertView::currentAlertView();
        if (c.saved) {
            ASSERT_TRUE(alert);
            EXPECT_EQ(alert->message(),
                      std::optional<std::string>("The wallpaper was saved to your photos."));
            alert->dismiss();
            advance(1);
        } else {
            EXPECT_FALSE(alert);
            EXPECT_TRUE(ui::ProgressOverlay::isVisible());
            // The error overlay is removed so that the next case cannot mistake it for its own.
            ui::ProgressOverlay::dismiss();
            advance(1);
        }
    }
    auto saves = stampsOf("4850");
    // One save before the loop and three in it: the event is stamped for failed saves too.
    ASSERT_EQ(saves.size(), 4u);
    EXPECT_EQ(saves[0].attributes["save_celeb_paper_id"], 6);
}

TEST_F(SettingIncentiveWallpapersTest, WithNothingCompletedSaveEndsWithAnError) {
    auto detail = openDetail(1);
    ASSERT_TRUE(detail);
    // Leaving membership empties the list; the screen shown again has no page.
    LRVAccountManager::currentAccount().updateAccountWithTransactionIgnoreErrors(
        [](LRVMutableUserAccount& m) { m.setLevelToROMDeleteIDSInfo(true); });
    // The screen reads the completed list again when it is about to appear. Until then it would
    // keep the page it was opened with.
    detail->viewWillAppear(false);
    EXPECT_EQ(detail->wallpapersTable()->numberOfRowsInSection(0), 0);
    detail->tapSave(nullptr);
    // No waiting here: with no wallpaper to save, the call itself ends with the error and leaves
    // the button on.
    EXPECT_TRUE(detail->saveButton()->isEnabled());
    EXPECT_TRUE(ui::ProgressOverlay::isVisible());
}

TEST_F(SettingIncentiveWallpapersTest, OnA480PointScreenTheSaveButtonKeepsItsPlace) {
    // Set before the screen is built, so that its layout sees the short screen. TearDown restores
    // the height.
    ui::Screen::mainScreen().setBounds({0, 0, 320, 480});
    auto detail = openDetail(1);
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->saveButton()->frame().y(), 410);
}

}  // namespace

// The official wallpaper gallery and its pager, against the stand-in service, the caches
// folder and the photo library of the sandbox.

#include <filesystem>

#include <gtest/gtest.h>

#include "PointsTestSupport.h"
#include "app/points/GalleryCell.h"
#include "app/points/GalleryDetailCell.h"
#include "app/points/GalleryListViewController.h"
#include "app/points/GalleryViewController.h"
#include "app/points/PointsPorts.h"
#include "app/points/PointsScenes.h"
#include "app/shell/LRVMainTabBarController.h"
#include "app/shell/LRVMainTabView.h"
#include "app/shell/PointsPortAdapters.h"
#include "app/uikit/BadgeView.h"
#include "app/uikit/BaseScreenSupport.h"
#include "app/uikit/BaseViewController.h"
#include "app/uikit/KVTCustomAlertView.h"
#include "platform/display/Screenshot.h"
#include "platform/foundation/ArchiveValue.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/KeyedArchive.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/ImageIO.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"
#include "support/Screenshots.h"
#include "support/StandInService.h"

namespace {

using testsupport::CannedResponse;

using pointstest::picture;
using pointstest::stampsOf;

// Sets up seven wallpapers, their small and large files and the scenes for each test. A test that
// needs another situation changes the stored list, the routes or the user defaults before it calls
// showList().
class GalleryTest : public uikittest::WindowFixture {
  protected:
    void SetUp() override {
        WindowFixture::SetUp();
        service.useForAllEndpoints();
        PointsScenes::registerScenes(PointsPortAdapters::make());
        const char* names[] = {"Morning", "Harbour", "Night", "Forest", "Snow", "Desert", "Lagoon"};
        // The number i is one-based and names the files, while the list index is i - 1: Harbour is
        // s2.jpg at index 1. The third argument of picture() runs from 0.125 to 0.875, so no two
        // wallpapers are made with the same value. The last three, Snow, Desert and Lagoon, carry
        // newFlg 1.
        for (int i = 1; i <= 7; ++i) {
            service.route("GET", "/gallery/s" + std::to_string(i) + ".jpg",
                          CannedResponse::text(picture(180, 270, i / 8.0), "image/jpeg"));
            service.route("GET", "/gallery/l" + std::to_string(i) + ".jpg",
                          CannedResponse::text(picture(320, 568, i / 8.0), "image/jpeg"));
            list.push_back(
                {{"name", names[i - 1]},
                 {"imageUrlSmall", service.url("/gallery/s" + std::to_string(i) + ".jpg")},
                 {"imageUrl", service.url("/gallery/l" + std::to_string(i) + ".jpg")},
                 {"version", 1},
                 {"newFlg", i >= 5 ? 1 : 0}});
        }
        serve(list);
        // The first four wallpapers, indexes 0 to 3, are open and the other three locked. The
        // expected rows, offsets and stamps below follow from this number.
        foundation::UserDefaults::standard().setInteger(4, "release_num");
    }
    void TearDown() override {
        // The overlay is reached through static calls and belongs to no screen, so it is dismissed
        // here to keep one test's message out of the next.
        ui::ProgressOverlay::dismiss();
        WindowFixture::TearDown();
    }

    // Calling this again replaces the earlier answer, which is how a test changes the list between
    // two showings. Status "1" is an accepted answer and "0" a refused one, even though the
    // wallpapers are sent with both.
    void serve(const Json& wallpapers, const char* status = "1") {
        service.route(
            "GET", "/service/wallpapers/get/v1",
            CannedResponse::json(
                {{"status", status}, {"wallpapers", wallpapers}, {"count", wallpapers.size()}}));
    }
    // Writes the list as a keyed archive under the key the gallery reads, so a test can start with
    // a stored list that no request has delivered.
    static void store(const Json& wallpapers) {
        foundation::UserDefaults::standard().setObject(
            foundation::UserDefaults::dataValue(
                foundation::KeyedArchiver::archivedDataWithRootObject(
                    foundation::ArchiveValue::fromJson(wallpapers))),
            "wallpapers");
    }
    // The list screen shown, its cache pass over.
    std::shared_ptr<GalleryListViewController> showList() {
        auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(
            ui::Storyboard::storyboardWithName("MainStoryboard")
                ->instantiateViewControllerWithIdentifier("GalleryList"));
        EXPECT_TRUE(navigation);
        // A fatal gtest assertion cannot be used in a function that returns a value, so a missing
        // scene is reported above and handed on as null. Callers therefore assert the result
        // before using it.
        if (!navigation)
            return nullptr;
        // Kept in the fixture so that tests can ask which screen is on top after a tap or a drag.
        this->navigation = navigation;
        window->setRootViewController(navigation);
        auto screen =
            std::dynamic_pointer_cast<GalleryListViewController>(navigation->topViewController());
        // Both conditions are needed: a screen that has not yet begun its pass is not updating
        // either, so the request shows that the pass has started.
        EXPECT_TRUE(runUntil(
            [&] { return requestsTo("/service/wallpapers/get/v1") > 0 && !screen->isUpdating(); }));
        ui::View::layoutPendingViews();
        return screen;
    }
    std::size_t requestsTo(const std::string& path) const {
        std::size_t count = 0;
        for (const auto& request : service.requests())
            count += request.path == path;
        return count;
    }
    // The index is a table row, not a wallpaper. A row holds three wallpapers, so row 1 covers
    // list indexes 3 to 5.
    std::shared_ptr<GalleryCell> row(GalleryListViewController& screen, long index) {
        return std::dynamic_pointer_cast<GalleryCell>(
            screen.tableView()->cellForRowAtIndexPath(ui::IndexPath::indexPathForRow(index, 0)));
    }
    testsupport::StandInService service;
    Json list = Json::array();
    std::shared_ptr<ui::NavigationController> navigation;
};

TEST_F(GalleryTest, ReleaseNumFourOverSevenWallpapers) {
    auto screen = showList();
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->wallPaperInfo(), list);
    EXPECT_EQ(screen->thumbList().size(), 7u);
    // Seven wallpapers at three to a row fill two rows and put one in a third.
    EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), 3);
    EXPECT_EQ(foundation::UserDefaults::standard().integerForKey("wallpapers_count"), 7);
    EXPECT_TRUE(foundation::UserDefaults::standard().boolForKey("galleryList_message_complate"));
    auto placeholder = graphics::Image::named("img_09.png");
    auto first = row(*screen, 0);
    // Indexes 0 to 2 all lie below release_num 4, so each button shows its thumbnail and not the
    // placeholder.
    for (int k = 0; k < 3; ++k)
        EXPECT_NE(first->btn(k)->backgroundImageForState(ui::ControlStateNormal), placeholder);
    auto second = row(*screen, 1);
    // The border between open and locked runs through this row: Forest at index 3 is the last open
    // one, while Snow at index 4 keeps the placeholder although its thumbnail was loaded too.
    EXPECT_NE(second->btn(0)->backgroundImageForState(ui::ControlStateNormal), placeholder);
    EXPECT_EQ(second->btn(1)->backgroundImageForState(ui::ControlStateNormal), placeholder);
    // The mark for new wallpapers follows newFlg and not the lock: Snow (i = 5) has it, Forest (i
    // = 4) has not.
    EXPECT_EQ(second->neoImageView(1)->image(), graphics::Image::named("icon_new.png"));
    EXPECT_TRUE(second->neoImageView(0)->image().empty());
    auto third = row(*screen, 2);
    // Lagoon, index 6, is alone in the last row, and the two places without a wallpaper must be
    // hidden.
    EXPECT_EQ(third->label(0)->text(), std::optional<std::string>("Lagoon"));
    EXPECT_TRUE(third->label(1)->isHidden());
    EXPECT_TRUE(third->label(2)->isHidden());
    EXPECT_EQ(stampsOf("200").size(), 1u);
    // The title in white on the pink bar, as on every other screen.
    auto title = std::dynamic_pointer_cast<ui::Label>(screen->navigationItem()->titleView());
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text(), std::optional<std::string>("Wallpapers"));
    EXPECT_EQ(title->textColor(), graphics::Color::white());
    // The completion text of the first pass would otherwise lie over the list in the picture.
    ui::ProgressOverlay::dismiss();
    advance(1);
    EXPECT_TRUE(testsupport::matchesScreenshot(display::Screenshot::capture(*window, 2),
                                               "points/gallery_list.png"));
}

TEST_F(GalleryTest, ShowingTheListClearsTheBadgeAndClosingItStamps) {
    foundation::UserDefaults::standard().setInteger(3, "badge_num");
    auto tabs = std::make_shared<LRVMainTabBarController>();
    auto menu = std::make_shared<BaseViewController>();
    auto tab = std::make_shared<ui::NavigationController>(menu);
    tabs->setViewControllers({tab});
    window->setRootViewController(tabs);
    ui::View::layoutPendingViews();
    // The tab bar takes its count from the stored badge_num. Checking for 3 first makes the later
    // zero meaningful.
    ASSERT_EQ(tabs->etcBadgeCount(), 3);

    // Opened by way of the menu screen, so that there is a screen beneath for the Back button to
    // return to.
    BaseScreenSupport::transScreen(*menu, "MainStoryboard", "GalleryList", true, nullptr, false);
    advance(1);
    auto screen = std::dynamic_pointer_cast<GalleryListViewController>(tab->topViewController());
    ASSERT_TRUE(screen);
    ASSERT_TRUE(runUntil([&] { return !screen->isUpdating(); }));
    // The stored number, the tab bar's count and the visible badge are checked separately, since
    // clearing one alone would leave the others stale.
    EXPECT_EQ(foundation::UserDefaults::standard().integerForKey("badge_num"), 0);
    EXPECT_EQ(tabs->etcBadgeCount(), 0);
    EXPECT_TRUE(tabs->tabView()->etcBadge()->isHidden());
    EXPECT_EQ(stampsOf("200").size(), 1u);

    ui::ProgressOverlay::dismiss();
    // Stamp 2720 belongs to leaving the list, so it must still be absent while the list is on
    // screen and appear once after Back.
    EXPECT_TRUE(stampsOf("2720").empty());
    ASSERT_TRUE(tapOn("Back"));
    advance(1);
    EXPECT_EQ(stampsOf("2720").size(), 1u);
    EXPECT_EQ(tab->topViewController(), menu);
}

TEST_F(GalleryTest, AVersionRiseFetchesBothFilesAgainAndTheMessageShowsOnce) {
    // The first showing fills the cache at version 1 and uses up the one-time completion message.
    // Both are the starting point for the second showing.
    ASSERT_TRUE(showList());
    ui::ProgressOverlay::dismiss();
    Json raised = list;
    // Index 2 is the wallpaper with the files s3.jpg and l3.jpg. Its neighbour s2.jpg stays at
    // version 1 and serves as the control.
    raised[2]["version"] = 2;
    serve(raised);
    // Without this the downloads of the first showing would be counted along with those of the
    // second.
    service.clearRequests();
    auto again = showList();
    ASSERT_TRUE(again);
    EXPECT_EQ(requestsTo("/gallery/s3.jpg"), 1u);
    EXPECT_EQ(requestsTo("/gallery/l3.jpg"), 1u);
    EXPECT_EQ(requestsTo("/gallery/s2.jpg"), 0u) << "cached and unchanged";
    EXPECT_FALSE(ui::ProgressOverlay::isVisible()) << "the completion text shows once";
}

TEST_F(GalleryTest, AFailedOrRefusedListKeepsTheStoredOne) {
    Json stored = Json::array({list[0], list[1]});
    store(stored);
    // The refused answer carries all seven wallpapers, so a screen that ignored the status would
    // show seven and not the two stored ones.
    serve(list, "0");
    auto screen = showList();
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->wallPaperInfo(), stored);

    // Neither a stored nor a received list: the error text.
    foundation::UserDefaults::standard().setObject(Json("not an archive"), "wallpapers");
    // A value that cannot be unarchived counts as no stored list at all.
    EXPECT_FALSE(GalleryListViewController::storedWallPaperInfo());
    service.route("GET", "/service/wallpapers/get/v1",
                  CannedResponse::text("down", "text/plain", 503));
    auto empty = showList();
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->tableView()->numberOfRowsInSection(0), 0);
    EXPECT_TRUE(ui::ProgressOverlay::isVisible());
}

TEST_F(GalleryTest, CacheFileNamesAreOneSafeComponentOfAnHttpAddress) {
    // The name is the last component of the path, with the query cut off first: in "b.jpg?x=/../c"
    // the slashes after the question mark must not count. Dot names, empty paths and schemes other
    // than http and https give no path. Percent escapes are not decoded, so "%2E%2E" stays an
    // ordinary file name.
    const std::pair<const char*, const char*> cases[] = {
        {"http://example.com/a/b.jpg", "b.jpg"}, {"https://example.com/b.jpg?x=/../c", "b.jpg"},
        {"http://example.com/a/..", nullptr},    {"http://example.com/a/.", nullptr},
        {"http://example.com/", nullptr},        {"http://example.com", nullptr},
        {"file:///etc/passwd", nullptr},         {"ftp://example.com/b.jpg", nullptr},
        {"http://example.com/%2E%2E", "%2E%2E"},
    };
    for (auto [url, name] : cases) {
        auto path =
            GalleryListViewController::cachePathOfRecord(Json{{"imageUrl", url}}, "imageUrl");
        if (name) {
            ASSERT_TRUE(path) << url;
            const std::filesystem::path file(*path);
            EXPECT_EQ(file.filename(), name) << url;
            // The parent folder is checked as well as the name, since an address must not lead
            // outside the gallery's own cache folder.
            EXPECT_EQ(file.parent_path().filename(), "gallery") << url;
        } else {
            EXPECT_FALSE(path) << url;
        }
    }
    // A bad name and bytes that are no picture count as errors of the pass.
    Json bad = list;
    // The first wallpaper now has no usable cache name and the second delivers bytes that do not
    // decode, so two different kinds of error meet in one pass.
    bad[0]["imageUrlSmall"] = "http://example.com/..";
    service.route("GET", "/gallery/s2.jpg", CannedResponse::text("not a picture", "image/jpeg"));
    serve(bad);
    auto screen = showList();
    ASSERT_TRUE(screen);
    // One error does not stop the pass: of seven wallpapers the two bad ones are missing and the
    // other five thumbnails are there.
    EXPECT_EQ(screen->thumbList().size(), 5u);
    // Bytes that are no picture must not stay in the cache, where a later pass could take them for
    // a finished download.
    EXPECT_FALSE(std::filesystem::exists(
        *GalleryListViewController::cachePathOfRecord(list[1], "imageUrlSmall")));
    EXPECT_TRUE(ui::ProgressOverlay::isVisible());
    // The flag is set only by a pass without errors, as in the first test, so the completion
    // message is not used up here.
    EXPECT_FALSE(foundation::UserDefaults::standard().boolForKey("galleryList_message_complate"));
}

TEST_F(GalleryTest, TapsOpenTheExplanationOrThePagerThatSaves) {
    auto screen = showList();
    ASSERT_TRUE(screen);
    ui::ProgressOverlay::dismiss();
    advance(1);
    // Snow is at index 4, just past the open ones, so the tap brings the explanation and not the
    // pager.
    ASSERT_TRUE(tapOn("Locked Snow wallpaper"));
    auto alert = KVTCustomAlertView::currentAlertView();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(),
              std::optional<std::string>("Share photos to unlock more wallpapers."));
    alert->dismiss();
    advance(1);
    auto stamped = stampsOf("2730");
    ASSERT_EQ(stamped.size(), 1u);
    // The stamp carries the zero-based list index, 4 for Snow, and open_flg "0" for a locked
    // wallpaper.
    EXPECT_EQ(stamped[0].attributes["paper_id"], "4");
    EXPECT_EQ(stamped[0].attributes["open_flg"], "0");

    ASSERT_TRUE(tapOn("Harbour wallpaper"));
    advance(1);
    auto detail = std::dynamic_pointer_cast<GalleryViewController>(navigation->topViewController());
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->pageIndex(), 1);
    EXPECT_LE(detail->saveBtn()->frame().maxY(), 568 - 49) << "whole above the tab bar";
    auto table = detail->tableView();
    // The pager has a row for each open wallpaper only, not for all seven.
    EXPECT_EQ(table->numberOfRowsInSection(0), 4);
    // The rows run against the list: row 0 is index 3 and row 3 is index 0. Harbour at index 1 is
    // row 4 - 1 - 1 = 2, at offset 640.
    EXPECT_EQ(table->contentOffset().y, 2 * 320) << "row release_num - pageIndex - 1";
    ui::View::layoutPendingViews();
    auto page = std::dynamic_pointer_cast<GalleryDetailCell>(
        table->cellForRowAtIndexPath(ui::IndexPath::indexPathForRow(2, 0)));
    ASSERT_TRUE(page);
    // The large picture is set some time after the page appears, and the capture must not be taken
    // before that.
    ASSERT_TRUE(runUntil([&] { return !page->detailImageView()->image().empty(); }));
    ui::View::layoutPendingViews();
    EXPECT_TRUE(testsupport::matchesScreenshot(display::Screenshot::capture(*window, 2),
                                               "points/gallery_detail.png"));

    // An offset of 320 is row 1, which is index 4 - 1 - 1 = 2, the wallpaper Night. Setting the
    // offset in code involves no deceleration, so the delegate call that updates pageIndex is made
    // by hand.
    table->setContentOffset({0, 320});
    detail->scrollViewDidEndDecelerating(*table);
    EXPECT_EQ(detail->pageIndex(), 2);
    // The album may already hold pictures, so the save is measured as a difference of one.
    auto before = media::PhotoLibrary::shared().assets(media::PhotoLibrary::kSavedPhotosName);
    ASSERT_TRUE(tapOn("Save wallpaper"));
    // The button is enabled again when the save has ended, which makes it the signal to wait for.
    ASSERT_TRUE(runUntil([&] { return detail->saveBtn()->isEnabled(); }));
    auto after = media::PhotoLibrary::shared().assets(media::PhotoLibrary::kSavedPhotosName);
    EXPECT_EQ(after.size(), before.size() + 1);
    ASSERT_TRUE(KVTCustomAlertView::currentAlertView());
    auto saves = stampsOf("2740");
    ASSERT_EQ(saves.size(), 1u);
    // The stamp follows the page reached by scrolling, index 2, and not the one the pager was
    // opened on.
    EXPECT_EQ(saves[0].attributes["paper_id"], "2");
}

// A drag from the window's left edge goes back to the list, as on the other pushed screens,
// even where it starts on the pager.
TEST_F(GalleryTest, ALeftEdgeDragLeavesTheDetail) {
    auto screen = showList();
    ASSERT_TRUE(screen);
    ui::ProgressOverlay::dismiss();
    advance(1);
    ASSERT_TRUE(tapOn("Harbour wallpaper"));
    advance(1);
    auto detail = std::dynamic_pointer_cast<GalleryViewController>(navigation->topViewController());
    ASSERT_TRUE(detail);
    // The pager scrolls through the same touches, so its offset is recorded to show that the edge
    // gesture took the drag alone.
    const double before = detail->tableView()->contentOffset().y;
    // The drag starts 4 points from the left edge, over the pager, and is mostly a long way to the
    // right without any vertical movement.
    window->drag({4, 300}, {260, 300}, 8, 0.02);
    advance(1);
    EXPECT_EQ(navigation->topViewController(), screen);
    EXPECT_EQ(detail->tableView()->contentOffset().y, before) << "the pager did not move";
}

TEST_F(GalleryTest, TheDetailNeverReadsPastTheListAndSavesNothingUncached) {
    // The list has three records while release_num claims nine, so both the row count and the page
    // index have to be limited by the list.
    store(Json::array({list[0], list[1], list[2]}));
    foundation::UserDefaults::standard().setInteger(9, "release_num");
    // Created without the list screen, so no cache pass has run and the stored list is its only
    // source.
    auto detail = std::make_shared<GalleryViewController>(PointsPortAdapters::make());
    // Index 8 would be the last of nine wallpapers. It has to come down to 2, the last of the
    // three that exist.
    detail->setPageIndex(8);
    auto nav = std::make_shared<ui::NavigationController>(std::make_shared<ui::ViewController>());
    window->setRootViewController(nav);
    nav->pushViewController(detail, false);
    ui::View::layoutPendingViews();
    EXPECT_EQ(detail->tableView()->numberOfRowsInSection(0), 3);
    EXPECT_EQ(detail->pageIndex(), 2);
    // No file is cached: the save ends with the error and an enabled button.
    detail->tapSaveBtn(nullptr);
    // A failed save must enable the button again, or the user could not try once more.
    EXPECT_TRUE(detail->saveBtn()->isEnabled());
    EXPECT_TRUE(ui::ProgressOverlay::isVisible());
}

}  // namespace

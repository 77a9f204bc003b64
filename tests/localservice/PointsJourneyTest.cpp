// The points road, against the local service: a member collects points on the offers screen
// (the welcome bonus, then an app found installed on return), enters a seller's lottery, buys
// the seller's wallpapers and saves them to the photo library, and buys the seller's filter,
// which unlocks. By touches only; the service's own records are checked after each step.

#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SocialJourneyFixture.h"
#include "app/points/LRVHookItemCell.h"
#include "app/points/LRVHookProduct.h"
#include "app/points/LRVHookProductList.h"
#include "app/points/LRVHookProductsDataSource.h"
#include "app/points/LRVPointItem.h"
#include "app/points/LRVRewardItemsViewController.h"
#include "app/points/LRVRewardPointButton.h"
#include "app/points/LRVRewardPointItemCell.h"
#include "app/points/LRVRewardPointView.h"
#include "app/points/PointsPorts.h"
#include "app/points/PointsScenes.h"
#include "app/profile/LRVProfileViewController.h"
#include "app/profile/ProfilePorts.h"
#include "app/profile/ProfileScenes.h"
#include "app/service/IncentiveDataManager.h"
#include "app/service/LRVAccountManager.h"
#include "app/service/LRVApplicationMetadata.h"
#include "app/service/LRVUserAccount.h"
#include "app/service/User.h"
#include "app/shell/PointsPortAdapters.h"
#include "app/shell/ProfilePortAdapters.h"
#include "app/uikit/KVTAlertButton.h"
#include "app/uikit/KVTCustomAlertView.h"
#include "app/uikit/UIViewController+LRVUtilities.h"
#include "platform/display/Screenshot.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/TableView.h"
#include "support/Screenshots.h"

namespace {

using foundation::localizedString;

// Follows one member's balance from 0 up to 350 by collecting offers and back to 0 by spending in
// a seller's shop. The fixture replaces the application's URL handlers, so the test decides which
// apps count as installed and sees which pages are opened. The helpers find cells, answer alerts
// and wait for the overlay, while the test holds the offers and profile screens they work on. Each
// purchase goes the same way: apply, spend in the alert, wait for the service's record, wait for
// the overlay to go, then close the result alert. The order matters, since each step spends what
// earlier ones left.
class PointsJourneyTest : public localservicetest::SocialJourneyFixture {
  protected:
    // URLs the application reports as openable. It starts empty, so an app counts as missing until
    // the test inserts its URL.
    std::set<std::string> installed;
    // The URLs the app asked to open, in order; nothing is really opened.
    std::vector<std::string> opened;

    void SetUp() override {
        // The base fixture is set up first; the handlers installed after it capture this fixture
        // and must be removed before it is destroyed.
        SocialJourneyFixture::SetUp();
        auto& application = ui::Application::sharedApplication();
        application.setCanOpenURLHandler(
            [this](const std::string& url) { return installed.count(url) > 0; });
        application.setOpenURLHandler([this](const std::string& url) {
            opened.push_back(url);
            // Answering true tells the caller that the page was opened.
            return true;
        });
    }
    void TearDown() override {
        // The current alert is reached through a static call and not owned by the fixture, so one
        // left by a failed step is dismissed here before it can meet the next test.
        if (auto shown = KVTCustomAlertView::currentAlertView())
            shown->dismiss();
        auto& application = ui::Application::sharedApplication();
        // The application object is shared between tests; a handler left in place would point to a
        // destroyed fixture.
        application.setCanOpenURLHandler(nullptr);
        application.setOpenURLHandler(nullptr);
        // Both screens are released while the base fixture's service and window are still there.
        profile.reset();
        offers.reset();
        SocialJourneyFixture::TearDown();
    }

    void tapView(const std::shared_ptr<ui::View>& view) {
        // A fatal assertion leaves only this helper, so a missing view is recorded as a failure
        // without being dereferenced, and the calling test goes on.
        ASSERT_TRUE(view);
        window->tap(centreOf(*view));
    }
    static std::shared_ptr<KVTCustomAlertView> alert() {
        // Asked anew at each call, so the result becomes null as soon as the alert is gone.
        return KVTCustomAlertView::currentAlertView();
    }
    // The alert that closes the step, naming the product, closed by its close button.
    void closeAlert(const char* textKey, const char* closeKey) {
        ASSERT_TRUE(runUntil([&] { return alert() != nullptr; }));
        settle();
        // The text may stand in the title or in the message, so both are joined, and a missing one
        // counts as empty.
        const std::string shown = alert()->title().value_or("") + alert()->message().value_or("");
        const std::string expected = localizedString(textKey);
        // Only the part before the product's name is compared: a text such as "You got %@ now"
        // would be looked for as "You got ". Without a placeholder, find returns npos and substr
        // keeps the whole text.
        EXPECT_NE(shown.find(expected.substr(0, expected.find("%@"))), std::string::npos) << shown;
        ASSERT_TRUE(tapOn(localizedString(closeKey)));
        settle();
        EXPECT_FALSE(alert());
    }
    void waitForTheOverlayToGo() {
        // A service record can change before the app has finished handling the answer, so the
        // steps wait for the overlay as well before they touch anything.
        ASSERT_TRUE(waitFor([] { return !ui::ProgressOverlay::isVisible(); }));
        settle();
    }

    std::shared_ptr<LRVRewardItemsViewController> offers;
    // Gives null when the table has no cell for the row or one of another type; tests must set
    // offers before calling it.
    std::shared_ptr<LRVRewardPointItemCell> offerCell(long row) {
        return std::dynamic_pointer_cast<LRVRewardPointItemCell>(
            offers->tableView()->cellForRowAtIndexPath({0, row}));
    }
    // Counts the member's rows with status 1, the state of a collected offer. No result counts as
    // 0.
    std::size_t offerCollectedCount(std::int64_t member) {
        return static_cast<std::size_t>(
            db().integer("SELECT COUNT(*) FROM offer_states WHERE member_id = ? AND status = 1",
                         {member})
                .value_or(0));
    }

    std::shared_ptr<LRVProfileViewController> profile;
    // Null while the profile has no such data source, so waits test it before using it. The
    // profile itself must be set first.
    std::shared_ptr<LRVHookProductsDataSource> source() {
        return std::dynamic_pointer_cast<LRVHookProductsDataSource>(profile->dataSource());
    }
    // The product's row brought into view above the balance strip, and its cell.
    std::shared_ptr<LRVHookItemCell> productCell(long row) {
        return SocialJourneyFixture::productCell(*profile->tableView(), row);
    }
    // Products are found by identifier, so the test does not depend on their order in the shop. An
    // unknown identifier gives -1, which applyAndSpend rejects before using it as a row.
    long rowOf(const std::string& productID) {
        auto list = source()->hookProductList();
        for (std::size_t i = 0; i < list->numberOfProducts(); ++i) {
            if (list->productAtIndex(i)->productID() == productID)
                return static_cast<long>(i);
        }
        return -1;
    }
    // Apply on the product's cell, then spend in the point-use alert.
    void applyAndSpend(const std::string& productID, const char* questionKey) {
        const long row = rowOf(productID);
        ASSERT_GE(row, 0) << productID;
        auto cell = productCell(row);
        ASSERT_TRUE(cell);
        tapView(productButton(*cell));
        ASSERT_TRUE(runUntil([&] { return alert() != nullptr; }));
        settle();
        // Two buttons are expected, the last of them being the one that spends; the check also
        // makes taking the last one valid.
        ASSERT_EQ(alert()->buttons().size(), 2u);
        EXPECT_EQ(
            alert()->message(),
            foundation::localizedFormat(
                questionKey,
                source()->hookProductList()->productAtIndex(row)->productName().value_or("")));
        // The spend button (the cell's button behind has the same title).
        window->tap(centreOf(*alert()->buttons().back()));
        // The purchase may still be running on return, so callers wait for the service's record
        // themselves.
        settle();
    }
};

TEST_F(PointsJourneyTest, CollectThenEnterALotteryAndBuyWallpapersAndAFilter) {
    // The shop is signed up on the service only, while Alice is signed up through the app and
    // becomes its current account.
    auto shop = world->signUp("Hana's Flower Shop");
    signUp("Alice");
    const std::int64_t alice = *LRVAccountManager::currentAccount().SNSIdentifier();
    // The shop is entered in the app's list of sellers before its profile is opened.
    LRVApplicationMetadata::sharedInstance().userDefaults().setValue(Json::array({shop.identifier}),
                                                                     "sellerUserIDs");
    // The totals below are running sums from this zero: 200, 350, 250, 200 and 0.
    ASSERT_EQ(points(alice), 0);

    // The offers: the welcome bonus is collectable at once.
    PointsScenes::registerScenes(PointsPortAdapters::make());
    auto offersNavigation = LRVRewardItemsViewController::navigationControllerFromStoryboard();
    ASSERT_TRUE(offersNavigation);
    offers = std::dynamic_pointer_cast<LRVRewardItemsViewController>(
        offersNavigation->viewControllers().front());
    ASSERT_TRUE(offers);
    root->presentViewController(offersNavigation, false);
    // Rows 0 and 1 are both used below, so the wait asks for at least two offers.
    ASSERT_TRUE(runUntil([&] { return offers->pointItems().size() >= 2; }));
    settle();
    // The taps go by row, so the offer's identity is checked before its button is used.
    ASSERT_EQ(offers->pointItems()[0]->pointItemId(), std::optional<std::string>("welcome"));
    tapView(offerCell(0)->applyButton());
    ASSERT_TRUE(runUntil([&] { return points(alice) == 200; }));
    waitForTheOverlayToGo();
    EXPECT_EQ(offerCollectedCount(alice), 1u);
    // The balance is checked in the service, and here also on the screen's own strip.
    EXPECT_EQ(offers->rewardPointView()->pointCount(), 200);

    // The app-install offer opens its store page; back with the app installed, it is
    // collectable without reloading the list.
    ASSERT_EQ(offers->pointItems()[1]->pointItemId(), std::optional<std::string>("game-install"));
    tapView(offerCell(1)->applyButton());
    settle();
    // The first tap must only open the store page; collecting needs a second tap once the app is
    // there.
    ASSERT_EQ(opened.size(), 1u);
    // Only the path is compared, since the address in front of it depends on where the local
    // service runs.
    EXPECT_NE(opened[0].find("/offers/game-install/store"), std::string::npos);
    // From here the handler answers yes for this URL, as it would after an installation.
    installed.insert("lirvanepuzzle://");
    // The return from the store is played by posting the notification by hand, which makes the
    // screen look at its offers again.
    foundation::NotificationCenter::defaultCenter().post(
        ui::UIApplicationDidBecomeActiveNotification);
    // Status 4 is the state in which the offer can be collected; the existing item changes in
    // place.
    ASSERT_TRUE(runUntil([&] { return offers->pointItems()[1]->pointGetStatus() == 4; }));
    waitForTheOverlayToGo();
    EXPECT_EQ(offerCollectedCount(alice), 1u) << "nothing collected before the tap";
    tapView(offerCell(1)->applyButton());
    // The install offer is worth 150 points: 200 + 150 = 350.
    ASSERT_TRUE(runUntil([&] { return points(alice) == 350; }));
    waitForTheOverlayToGo();
    EXPECT_EQ(offerCollectedCount(alice), 2u);
    EXPECT_EQ(offers->rewardPointView()->pointCount(), 350);
    offers->tapCloseButton();
    settle();
    // The offers must be gone from the root before the profile is presented on it.
    ASSERT_FALSE(root->presentedViewController());

    // The seller's profile opens on its limited-products tab.
    ProfileScenes::registerScenes(ProfilePortAdapters::make());
    profile = LRVProfileViewController::defaultViewController();
    profile->prepareWithUser(User::initWithDictionary({{"identifier", shop.identifier}}), 1);
    root->presentViewController(LRVUtilities::wrapInLightNavigationController(profile), false);
    // The data source and its list can both be null while the profile loads, so they are tested in
    // this order before the count. Three products are needed: the lottery, the wallpapers and the
    // filter.
    ASSERT_TRUE(waitFor([&] {
        return source() && source()->hookProductList() &&
               source()->hookProductList()->numberOfProducts() >= 3;
    }));
    settle();
    // Product identifiers begin with the seller's: seller 7 would have "7-lottery", "7-wallpaper"
    // and "7-filter".
    const std::string seller = std::to_string(shop.identifier);
    // Runs the query at each call, so it can be polled; before the member's first entry there may
    // be no row, which counts as 0.
    auto entries = [&] {
        return db()
            .integer("SELECT entries FROM shop_states WHERE member_id = ? AND product_id = ?",
                     {alice, seller + "-lottery"})
            .value_or(0);
    };
    // True only for a stored 1; a missing row reads as not purchased.
    auto purchased = [&](const std::string& kind) {
        return db().integer(
                       "SELECT purchased FROM shop_states WHERE member_id = ? AND product_id = ?",
                       {alice, seller + "-" + kind})
                   .value_or(0) == 1;
    };

    // The lottery: one entry for 100 points.
    applyAndSpend(seller + "-lottery", "REWARD_LIMITED_ALERT_POINT_DESCRIPTION1");
    ASSERT_TRUE(runUntil([&] { return entries() == 1; }));
    waitForTheOverlayToGo();
    // 350 - 100 = 250.
    EXPECT_EQ(points(alice), 250);
    closeAlert("REWARD_LIMITED_ALERT_POINT_DESCRIPTION4", "APPIRATER_NEW_NO_BUTTON");

    // The wallpapers: bought for 50 points, then used: their images reach the album.
    applyAndSpend(seller + "-wallpaper", "REWARD_LIMITED_ALERT_POINT_DESCRIPTION2");
    ASSERT_TRUE(runUntil([&] { return purchased("wallpaper"); }));
    // The service's record comes first and the app's own list follows; the cell's button is read
    // from the latter, so its status is awaited too.
    ASSERT_TRUE(waitFor([&] {
        return source()
                   ->hookProductList()
                   ->productAtIndex(rowOf(seller + "-wallpaper"))
                   ->purchaseStatus() == 1;
    }));
    waitForTheOverlayToGo();
    // 250 - 50 = 200, exactly the price of the filter bought last.
    EXPECT_EQ(points(alice), 200);
    closeAlert("REWARD_LIMITED_ALERT_POINT_DESCRIPTION5", "APPIRATER_NEW_NO_BUTTON");
    auto wallpaperCell = productCell(rowOf(seller + "-wallpaper"));
    ASSERT_TRUE(wallpaperCell);
    // Once bought, the same button no longer buys: its title changes to download, and the next tap
    // leads to the saving alert.
    EXPECT_EQ(productButton(*wallpaperCell)->currentTitle(),
              localizedString("REWARD_WALL_PAPER_CELL_DOWNLOAD_BUTTON"));
    tapView(productButton(*wallpaperCell));
    ASSERT_TRUE(runUntil([&] { return alert() != nullptr; }));
    settle();
    ASSERT_TRUE(tapOn(localizedString("REWARD_WALL_PAPER_ALERT_DOWNLOAD_BUTTON")));
    // The album's whole content is counted, so the three images are expected to be the only ones
    // in it.
    ASSERT_TRUE(waitFor([&] {
        return media::PhotoLibrary::shared().assets(media::PhotoLibrary::kSavedPhotosName).size() ==
               3;
    }));
    waitForTheOverlayToGo();
    closeAlert("REWARD_WALL_PAPER_DOWNLOADED", "REWARD_POINTGET_CELL_BUTTON_CLOSE");

    // The filter: bought for the last 200 points; the registry unlocks it from the service.
    constexpr long kShopFilter = 10001;
    // Locked before the purchase, so the same question answered with yes below can only come from
    // buying the filter.
    EXPECT_FALSE(IncentiveDataManager::sharedManager().checkCompleteAction(kShopFilter));
    applyAndSpend(seller + "-filter", "REWARD_LIMITED_ALERT_POINT_DESCRIPTION2");
    ASSERT_TRUE(runUntil([&] { return purchased("filter"); }));
    // The purchase record and the app's registry change at different moments, so each has its own
    // wait.
    ASSERT_TRUE(waitFor(
        [&] { return IncentiveDataManager::sharedManager().checkCompleteAction(kShopFilter); }));
    waitForTheOverlayToGo();
    EXPECT_EQ(points(alice), 0);
    // Exactly one row is expected: none would mean the unlock is known to the app only, two that
    // it was granted twice.
    EXPECT_EQ(db().integer("SELECT COUNT(*) FROM incentives WHERE member_id = ? AND "
                           "incentive_id = ?",
                           {alice, std::int64_t(kShopFilter)}),
              1);
    closeAlert("REWARD_LIMITED_ALERT_POINT_DESCRIPTION5", "APPIRATER_NEW_NO_BUTTON");
    EXPECT_EQ(profile->rewardPointView()->pointCount(), 0);
    // Called for its effect on the table: it brings the wallpaper row into view, so the picture
    // taken next shows a known scroll position.
    auto bought = productCell(rowOf(seller + "-wallpaper"));
    EXPECT_TRUE(testsupport::matchesScreenshot(display::Screenshot::capture(*window, 2),
                                               "points/journey_seller_products.png"));
}

}  // namespace

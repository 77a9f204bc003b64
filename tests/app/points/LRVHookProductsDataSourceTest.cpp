// The limited-products tab in a seller's profile: rows and heights, apply with its checks,
// spending with its alerts and the tweet, use of a bought product.

#include <gtest/gtest.h>

#include "PointsTestSupport.h"
#include "app/account/AccountPorts.h"
#include "app/account/LRVRegistrationScenes.h"
#include "app/points/LRVHookItemCell.h"
#include "app/points/LRVHookProduct.h"
#include "app/points/LRVHookProductsDataSource.h"
#include "app/points/LRVRewardAlertsPointView.h"
#include "app/points/LRVRewardItemsViewController.h"
#include "app/points/LRVRewardPointButton.h"
#include "app/points/LRVRewardPointView.h"
#include "app/points/LRVRewardTransactionManager.h"
#include "app/points/LRVShopManager.h"
#include "app/points/PointsPorts.h"
#include "app/points/PointsScenes.h"
#include "app/profile/LRVProfileTabView.h"
#include "app/profile/LRVProfileViewController.h"
#include "app/profile/LRVShopProfileView.h"
#include "app/profile/ProfilePorts.h"
#include "app/profile/ProfileScenes.h"
#include "app/service/LRVAccountManager.h"
#include "app/service/LRVAccountTestSupport.h"
#include "app/service/LRVApplicationMetadata.h"
#include "app/service/User.h"
#include "app/shell/AccountPortAdapters.h"
#include "app/shell/PointsPortAdapters.h"
#include "app/shell/ProfilePortAdapters.h"
#include "app/shell/SharedPorts.h"
#include "app/social/LRVProfileBlankCell.h"
#include "app/social/LRVRegistrationNavigationController.h"
#include "app/timeline/LikePostViewController.h"
#include "app/timeline/ScreenTestSupport.h"
#include "app/uikit/KVTAlertButton.h"
#include "app/uikit/KVTCustomAlertView.h"
#include "app/uikit/UINib+LRVUtilities.h"
#include "app/uikit/UIViewController+LRVUtilities.h"
#include "platform/display/Screenshot.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComposeViewController.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/TableView.h"
#include "support/Screenshots.h"
#include "support/ZipWriter.h"

namespace {

using foundation::localizedString;
using pointstest::stampsOf;
using testsupport::CannedResponse;

// Token 5 is the member signed in by SetUp and 9 is the seller. The trailing star takes the rest
// of the path, so one route answers first loads and reloads alike.
constexpr const char* kProducts = "/service/ridds/getProductList/v2/token-5/9/*";

// Builds one product as the service would send it. The defaults make it usable: an end date far
// ahead, a required version of 1.0, not bought. No image is set, so a test that needs a picture
// adds the "image" key itself, and one that needs a missing version erases that key.
Json productJSON(const std::string& id, int type, int price, int sortNo, int purchased = 0) {
    return {{"productId", id},
            {"productType", type},
            {"name", "Item " + id},
            {"description", "A limited item of the shop. #flowers"},
            {"tagline", "Members only"},
            {"endDate", "2099-12-31T00:00:00Z"},
            {"sortNo", sortNo},
            {"requirePoint", price},
            {"requireAppVersion", "1.0"},
            {"purchaseStatus", purchased},
            {"subscribeCount", 0}};
}

class LRVHookProductsDataSourceTest : public timelinetest::ScreenFixture {
  protected:
    testsupport::StandInService service;
    std::shared_ptr<LRVProfileViewController> screen;
    // Read by the product route at each request, not copied into it. Values set before open()
    // shape the first list, and values changed later appear with the next reload.
    Json products = Json::array();
    int balance = 50;

    // The base fixture comes first. The service has to stand in for all endpoints before anything
    // is fetched, and the member has to exist before the profile opens, since the routes below
    // carry that member's token.
    void SetUp() override {
        ScreenFixture::SetUp();
        // The products' end dates are given in UTC. A fixed zone keeps what is derived from them
        // the same on each machine, which the screenshots rely on.
        foundation::Config::shared().set("timeZone", "UTC");
        service.useForAllEndpoints();
        timelinetest::servePhotos(service);
        accounttest::becomeMember(5);
        // Listing user 9 here is what makes the profile a seller's, with the shop header and the
        // limited products.
        LRVApplicationMetadata::sharedInstance().userDefaults().setValue(Json::array({9}),
                                                                         "sellerUserIDs");
        service.route("GET", "/service/accounts/get/v3/token-5/9",
                      CannedResponse::json({{"status", 1},
                                            {"account",
                                             {{"identifier", 9},
                                              {"displayName", "Hana's Flower Shop"},
                                              {"description", "Seasonal flowers"}}}}));
        // A user in good standing with a confirmed e-mail status and no questionnaire yet.
        // QuestionnaireRoads replaces this answer for each of its cases.
        service.route("GET", "/service/ridds/getStatus/v1/*",
                      CannedResponse::json({{"status", 1},
                                            {"userStatus", 1},
                                            {"emailStatus", 1},
                                            {"questionnaireStatus", 0}}));
        // An empty feed keeps posts out of the profile, so the rows counted in the tests come from
        // the product list alone.
        service.route("GET", "/service/timelines/getUserFeed/v2/*",
                      CannedResponse::json({{"status", 1}, {"posts", Json::array()}}));
        // Three pictures of the same size with different shades, 0.25, 0.5 and 0.75, so that a
        // picture in the wrong row shows up in a screenshot.
        for (int i = 1; i <= 3; ++i) {
            service.route(
                "GET", "/pictures/item" + std::to_string(i) + ".jpg",
                CannedResponse::text(pointstest::picture(600, 300, i / 4.0), "image/jpeg"));
        }
        // A function instead of a canned answer, so that each request sees the current `products`
        // and `balance`. ApplySpendTweet depends on it: it changes both and expects the reload
        // after the purchase to bring them.
        service.route("GET", kProducts, [this](const testsupport::RecordedRequest&) {
            return CannedResponse::json({{"status", 1},
                                         {"point", balance},
                                         {"pointExpireLimit", 1798761600},
                                         {"productItems", products},
                                         {"hasNext", 0}});
        });
    }

    // Registers the scenes, shows the seller's profile in the tabs and returns once the first list
    // has been handled. The scenes come before the controller, which is built from them. Call it
    // after filling `products` and `balance`. A failed ASSERT in here leaves only this helper, so
    // the tests check source() or a cell before using them.
    void open() {
        // The shell registers the hashtag list at start-up; the shop's hashtags open it.
        LikePostViewController::registerScene(SharedPorts::usageLog(), SharedPorts::member());
        ProfileScenes::registerScenes(ProfilePortAdapters::make());
        PointsScenes::registerScenes(PointsPortAdapters::make());
        screen = LRVProfileViewController::defaultViewController();
        screen->prepareWithUser(User::initWithDictionary({{"identifier", 9}}), 1);
        showInTabs(screen);
        ASSERT_TRUE(runUntil([&] { return productRequests() >= 1; }));
        // The service has the request; its answer may still be on its way to the list.
        ASSERT_TRUE(runUntilQuiet());
        settle();
    }
    // Moves the clock on by 20 steps of 0.1, 2.0 in all, so that animations and work put off to
    // later turns can finish, then lays out what is pending so frames can be read. It waits for no
    // answer from the service; use runUntil for that.
    void settle() {
        for (int i = 0; i < 20; ++i)
            advance(0.1);
        ui::View::layoutPendingViews();
    }
    // Counts list requests since the start of the test, the one made by open() included. rfind
    // with position 0 matches only at the start of the path, and the bool adds 0 or 1.
    std::size_t productRequests() {
        std::size_t n = 0;
        for (const auto& request : service.requests())
            n += request.path.rfind("/service/ridds/getProductList/", 0) == 0;
        return n;
    }
    // The same count for a prefix of the caller's choice. It is taken literally, without a star,
    // and runs over the whole test, so a test with several rounds compares it with an earlier
    // count.
    std::size_t requestsTo(const std::string& prefix) {
        std::size_t n = 0;
        for (const auto& request : service.requests())
            n += request.path.rfind(prefix, 0) == 0;
        return n;
    }
    // Null when the profile uses another kind of data source.
    std::shared_ptr<LRVHookProductsDataSource> source() {
        return std::dynamic_pointer_cast<LRVHookProductsDataSource>(screen->dataSource());
    }
    // Null when the row has no cell at the moment or holds another kind, such as the blank row. A
    // reload may put a new cell in the row, so fetch it again after settling.
    std::shared_ptr<LRVHookItemCell> cell(long row) {
        return std::dynamic_pointer_cast<LRVHookItemCell>(
            screen->tableView()->cellForRowAtIndexPath({0, row}));
    }
    static std::shared_ptr<KVTCustomAlertView> alert() {
        return KVTCustomAlertView::currentAlertView();
    }
    // The number of points named in the alert's top view. It gives -1 when there is no alert, no
    // point view in it or no count, so an expected number also fails on a missing alert instead of
    // reading through a null pointer.
    static double alertPoints() {
        auto shown = alert();
        auto line =
            shown ? std::dynamic_pointer_cast<LRVRewardAlertsPointView>(shown->customTopView())
                  : nullptr;
        return line && line->pointCount() ? *line->pointCount() : -1;
    }
    // Dismisses the alert without pressing a button, so no button's handler or stamp is involved.
    // With no alert up it only settles.
    void closeAlert() {
        if (auto shown = alert())
            shown->dismiss();
        settle();
    }
};

// One product of type 1, one of type 4 and a bought one of type 4, so the picture holds rows in
// different states.
TEST_F(LRVHookProductsDataSourceTest, ASellersProfileShowsTheProductsTheStripAndTheBadge) {
    products = Json::array({productJSON("lottery", 1, 10, 1), productJSON("print", 4, 30, 2),
                            productJSON("wallpaper", 4, 20, 3, 1)});
    products[0]["image"] = service.url("/pictures/item1.jpg");
    products[1]["image"] = service.url("/pictures/item2.jpg");
    products[2]["image"] = service.url("/pictures/item3.jpg");
    // The limited tab's tip is shown once per person: seen already here, so that the picture
    // does not depend on which test ran before.
    foundation::UserDefaults::standard().setBool(true, LRVProfileTabView::kGuidanceShownKey);
    open();
    EXPECT_EQ(screen->profileType(), 1u);
    EXPECT_TRUE(std::dynamic_pointer_cast<LRVShopProfileView>(screen->profileView()));
    ASSERT_TRUE(source());
    // One section with one row per product.
    EXPECT_EQ(rows(*screen->tableView()), std::vector<long>{3});
    // The inset of 50 lets the last row scroll clear of the strip, which is 48 high.
    EXPECT_EQ(screen->tableView()->contentInset().bottom, 50);
    auto strip = screen->rewardPointView();
    ASSERT_TRUE(strip);
    EXPECT_FALSE(strip->isHidden());
    EXPECT_EQ(strip->pointLabel()->text(), std::optional<std::string>("50"));
    // The strip sits at the bottom edge of the profile's view across its full width of 320,
    // outside the scrolled content.
    EXPECT_EQ(strip->frame(), ui::Rect(0, screen->view()->bounds().height() - 48, 320, 48));
    // Shown products are marked viewed: the badge counts only the rest.
    ASSERT_TRUE(cell(0));
    EXPECT_TRUE(cell(0)->hookProduct()->isViewedByUser());
    // The row's height depends on the picture, so both the height and the screenshot have to wait
    // for it. The cell is looked up at each try because the arrival may reload the row.
    ASSERT_TRUE(runUntil([&] {
        return cell(0) && !cell(0)->mainImageButton()->backgroundImageForState(0).empty();
    }));
    settle();
    // Ties the measured height to the real layout: the row ends 43 below the guidelines button. A
    // change to the cell's layout that the height does not follow fails here.
    EXPECT_DOUBLE_EQ(screen->tableView()->rectForRowAtIndexPath({0, 0}).height(),
                     cell(0)->guidelinesButton()->frame().maxY() + 43);
    EXPECT_TRUE(testsupport::matchesScreenshot(display::Screenshot::capture(*window, 2),
                                               "points/seller_products_tab.png"));
    // The timeline tab hides the strip.
    screen->setSelectedTabType(0);
    // Hiding the strip must also give back the inset made for it, or the timeline would end in an
    // empty band.
    EXPECT_TRUE(strip->isHidden());
    EXPECT_EQ(screen->tableView()->contentInset().bottom, 0);
}

// With no products the table still has one row, which carries the blank text instead of an item.
TEST_F(LRVHookProductsDataSourceTest, ASellerWithoutProductsShowsTheEmptyRow) {
    open();
    ASSERT_TRUE(source());
    EXPECT_EQ(rows(*screen->tableView()), std::vector<long>{1});
    EXPECT_EQ(source()->heightForCellAtIndex(0), 200);
    auto blank = std::dynamic_pointer_cast<LRVProfileBlankCell>(
        screen->tableView()->cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(blank);
    // The blank row's text has to be there after clearCell, so clearing must not leave this cell
    // empty.
    source()->clearCell(*blank);
    EXPECT_EQ(blank->blankLabel()->text(), localizedString("REWARD_LIMITED_TAB_BLANK_TITLE"));
    // The same list again changes nothing.
    const auto requests = productRequests();
    // Hands the source the very list it already holds. Were that taken for a new list, it could
    // start another load, and the request count would grow.
    source()->setHookProductList(source()->hookProductList());
    settle();
    EXPECT_EQ(productRequests(), requests);
}

// Walks the apply tap through its checks in order, with the three products priced so that each
// stops at a different one: "print" costs more than is held, "old" names no version, and "owned"
// is already bought.
TEST_F(LRVHookProductsDataSourceTest, ApplyChecksPointsThenTheVersionBeforeAnyRequest) {
    products = Json::array({productJSON("print", 4, 5, 1), productJSON("old", 4, 1, 2),
                            productJSON("owned", 4, 500, 3, 1)});
    products[1].erase("requireAppVersion");
    // This balance reaches the app with the list's answer; no test code sets it by hand before the
    // first tap. The expected shortage of 5 - 3 = 2 therefore also shows that the list's points
    // were taken over.
    balance = 3;
    open();
    auto list = source()->hookProductList();
    ASSERT_EQ(list->numberOfProducts(), 3u);
    // Taken after open(), so a single request sent by any of the next three taps would change the
    // count.
    const auto before = service.requests().size();

    source()->hookCellDidSelectApply(list->productAtIndex(0));
    settle();
    ASSERT_TRUE(alert());
    EXPECT_EQ(alert()->message(), localizedString("REWARD_LIMITED_ALERT_POINT_DESCRIPTION3"));
    EXPECT_EQ(alertPoints(), 2) << "5 required, 3 held";
    EXPECT_EQ(stampsOf("300020").size(), 1u) << "a seller's profile";
    closeAlert();

    // An unknown balance counts as nothing held, so the alert names the whole price of 5 instead
    // of staying away.
    LRVRewardTransactionManager::setRewardPoint(std::nullopt, std::nullopt);
    source()->hookCellDidSelectApply(list->productAtIndex(0));
    settle();
    EXPECT_EQ(alertPoints(), 5) << "no known balance";
    closeAlert();

    // No version named: the update alert, whatever the balance.
    LRVRewardTransactionManager::setRewardPoint(100, std::nullopt);
    source()->hookCellDidSelectApply(list->productAtIndex(1));
    settle();
    ASSERT_TRUE(alert());
    EXPECT_EQ(alert()->message(), localizedString("REWARD_NEED_UPDATE_ALERT_TITLE_PURCHASE"));
    closeAlert();
    EXPECT_EQ(service.requests().size(), before) << "nothing sent";

    // A bought product skips the point check and reaches the decision.
    LRVRewardTransactionManager::setRewardPoint(0, std::nullopt);
    source()->hookCellDidSelectApply(list->productAtIndex(2));
    ASSERT_TRUE(runUntil([&] { return alert() != nullptr; }));
    settle();
    EXPECT_EQ(alert()->message(),
              foundation::localizedFormat("REWARD_LIMITED_ALERT_POINT_DESCRIPTION2", "Item owned"));
    EXPECT_EQ(stampsOf("403000").size(), 1u);
    closeAlert();
    EXPECT_TRUE(stampsOf("403020").empty()) << "closing sends nothing";

    // Exactly the price is enough: the point-use alert, for the price.
    LRVRewardTransactionManager::setRewardPoint(5, std::nullopt);
    source()->hookCellDidSelectApply(list->productAtIndex(0));
    ASSERT_TRUE(runUntil([&] { return alert() != nullptr; }));
    settle();
    EXPECT_EQ(alert()->message(),
              foundation::localizedFormat("REWARD_LIMITED_ALERT_POINT_DESCRIPTION2", "Item print"));
    EXPECT_EQ(alertPoints(), 5);
    closeAlert();
}

// Follows one purchase from the cell's button to the posted tweet: state check, point-use alert,
// purchase, list reload, after-purchase alert, compose sheet.
TEST_F(LRVHookProductsDataSourceTest, ApplySpendTweet) {
    products = Json::array({productJSON("print", 4, 30, 1)});
    products[0]["image"] = service.url("/pictures/item1.jpg");
    open();
    // The state answer allows the purchase: not bought yet, and 50 points cover the price of 30.
    service.route("GET", "/service/rewards/checkState/v1/*",
                  CannedResponse::json({{"status", 1}, {"purchaseStatus", 0}, {"point", 50}}));
    // The numbers agree with each other and with the reload set up below: 50 - 30 = 20.
    service.route("POST", "/service/rewards/purchase/v1",
                  CannedResponse::json({{"status", 1},
                                        {"purchaseStatus", 1},
                                        {"previousPoint", 50},
                                        {"consumedPoint", 30},
                                        {"point", 20}}));
    ASSERT_TRUE(runUntil([&] {
        return cell(0) && !cell(0)->mainImageButton()->backgroundImageForState(0).empty();
    }));
    settle();
    // The product's button above the balance strip.
    screen->tableView()->setContentOffset({0, 160});
    settle();
    // Taps the button itself, so the wiring from the cell to the data source is covered too, not
    // only the handler.
    ASSERT_TRUE(tapOn(localizedString("REWARD_LIMITED_TAB_BUTTON5")));
    ASSERT_TRUE(runUntil([&] { return alert() != nullptr; }));
    settle();
    EXPECT_EQ(alertPoints(), 30);
    EXPECT_TRUE(testsupport::matchesScreenshot(display::Screenshot::capture(*window, 2),
                                               "points/point_use_alert.png"));
    // Changed before the spend tap because the reload that follows a purchase asks for the list
    // again. The service must by then show the product as bought and the balance as 20.
    products[0]["purchaseStatus"] = 1;
    balance = 20;
    // The alert's spend button (the cell's button has the same title).
    ASSERT_EQ(alert()->buttons().size(), 2u);
    window->tap(centreOf(*alert()->buttons().back()));
    settle();
    // The stamp belongs to the spend button. Closing the same alert leaves none, as the apply test
    // checks.
    EXPECT_EQ(stampsOf("403020").size(), 1u);
    // The waits follow the purchase step by step: the request, the stamp after its answer, then
    // the new alert. If one stalls, the failing wait tells where.
    ASSERT_TRUE(runUntil([&] { return requestsTo("/service/rewards/purchase/v1") == 1; }));
    ASSERT_TRUE(runUntil([&] { return !stampsOf("404000").empty(); }));
    EXPECT_EQ(stampsOf("403010").size(), 1u);
    // An alert being up is not enough, since the point-use alert may still be on its way out. The
    // title tells the two apart.
    ASSERT_TRUE(runUntil([&] {
        return alert() &&
               alert()->title() == foundation::localizedFormat(
                                       "REWARD_LIMITED_ALERT_POINT_DESCRIPTION5", "Item print");
    }));
    settle();
    // The message is an empty text, not an absent one; the optional must hold a value.
    EXPECT_EQ(alert()->message(), std::optional<std::string>(""));
    EXPECT_EQ(screen->rewardPointView()->pointLabel()->text(), std::optional<std::string>("20"));
    // Read from the source's current list, which shows that the reload reached it.
    EXPECT_EQ(source()->hookProductList()->productAtIndex(0)->purchaseStatus(), 1);
    EXPECT_TRUE(testsupport::matchesScreenshot(display::Screenshot::capture(*window, 2),
                                               "points/after_purchase_alert.png"));
    ASSERT_TRUE(tapOn(localizedString("SNS_POST_ACTIONSHEET_BUTTON_3")));
    settle();
    auto sheet = std::dynamic_pointer_cast<ui::ComposeViewController>(
        window->rootViewController()->presentedViewController());
    ASSERT_TRUE(sheet);
    ASSERT_EQ(sheet->urls().size(), 1u);
    // The tweet's link carries the language, the seller's id 9 and the product's id.
    EXPECT_NE(sheet->urls()[0].find("/LC/?la=en&cid=9&pid=print"), std::string::npos);
    EXPECT_EQ(sheet->images().size(), 1u) << "the cached display image";
    // Posting has to close the sheet as well, leaving nothing presented over the tabs.
    sheet->pressPost();
    settle();
    EXPECT_FALSE(window->rootViewController()->presentedViewController());
}

// Uses a product of type 1, whose answers carry subscribeStatus and which is bought through the
// subscribe address, where type 4 uses purchaseStatus and the purchase address.
TEST_F(LRVHookProductsDataSourceTest, ShortageFromTheStateAnswerAndAFailingReload) {
    products = Json::array({productJSON("lottery", 1, 30, 1)});
    open();
    auto product = source()->hookProductList()->productAtIndex(0);
    // The price in the answer, 40, differs on purpose from the listed 30. The shortage must be 40
    // - 12 = 28; working from the listed price would give 18.
    service.route(
        "GET", "/service/rewards/checkState/v1/*",
        CannedResponse::json(
            {{"status", 1}, {"subscribeStatus", 2}, {"point", 12}, {"requiredPoint", 40}}));
    // Starts at the transaction and so passes over the checks of an apply tap. The shortage can
    // then come only from the service's answer.
    source()->purchaseRewardProductStartTransaction(product);
    ASSERT_TRUE(runUntil([&] { return alert() != nullptr; }));
    settle();
    EXPECT_EQ(alertPoints(), 28) << "from the state answer";
    EXPECT_EQ(stampsOf("405000").size(), 1u);
    EXPECT_TRUE(testsupport::matchesScreenshot(display::Screenshot::capture(*window, 2),
                                               "points/shortage_alert.png"));
    // Pressing the close button leaves a stamp of its own, unlike dismissing the alert from code.
    ASSERT_TRUE(tapOn(localizedString("REWARD_POINTGET_CELL_BUTTON_CLOSE")));
    settle();
    EXPECT_EQ(stampsOf("405020").size(), 1u);

    // From here the state answer allows the purchase and the subscription succeeds. Only the list
    // reload after it fails.
    service.route("GET", "/service/rewards/checkState/v1/*",
                  CannedResponse::json({{"status", 1}, {"subscribeStatus", 1}}));
    service.route("POST", "/service/rewards/subscribe/v1",
                  CannedResponse::json({{"status", 1}, {"subscribeStatus", 1}, {"point", 20}}));
    service.route("GET", kProducts, CannedResponse::json({{"status", 0}}, 500));
    source()->purchaseRewardProductStartTransaction(product);
    ASSERT_TRUE(runUntil([&] { return !stampsOf("404000").empty(); }));
    // The overlay may first show progress, so being visible is not enough; the wait is for its
    // success form.
    ASSERT_TRUE(runUntil([&] {
        return ui::ProgressOverlay::isVisible() &&
               ui::ProgressOverlay::sharedView()->kind() == ui::ProgressOverlayKind::Success;
    }));
    EXPECT_EQ(
        ui::ProgressOverlay::sharedView()->status(),
        foundation::localizedFormat("REWARD_LIMITED_ALERT_POINT_DESCRIPTION4", "Item lottery"));
    // The purchase itself went through, so the user still gets the success text. The alert stays
    // away because the reload failed.
    EXPECT_FALSE(alert()) << "no after-purchase alert";
}

TEST_F(LRVHookProductsDataSourceTest, UseABoughtWallpaperWithAndWithoutItsContents) {
    products = Json::array({productJSON("wallpaper", 4, 20, 1, 1)});
    open();
    auto product = source()->hookProductList()->productAtIndex(0);
    // Bought, but without a contentsUrl: there is nothing to download, so neither an alert nor an
    // overlay may remain.
    service.route("GET", "/service/rewards/checkState/v1/*",
                  CannedResponse::json({{"status", 1}, {"purchaseStatus", 1}}));
    source()->hookCellDidSelectUse(product);
    ASSERT_TRUE(runUntil([&] { return requestsTo("/service/rewards/checkState/") == 1; }));
    // The overlay stays until the answer is handled.
    ASSERT_TRUE(runUntil([] { return !ui::ProgressOverlay::isVisible(); }));
    settle();
    // The text after << is evaluated only when the expectation fails, that is when an alert
    // exists, so the call on alert() does not meet a null pointer.
    EXPECT_FALSE(alert()) << "no contents address: " << alert()->message().value_or("");
    EXPECT_FALSE(ui::ProgressOverlay::isVisible());

    // Replaces the route with an answer that names the archive. The address itself is not served,
    // because the test ends at the question before the download.
    service.route("GET", "/service/rewards/checkState/v1/*",
                  CannedResponse::json({{"status", 1},
                                        {"purchaseStatus", 1},
                                        {"contentsUrl", service.url("/contents/w.zip")}}));
    screen->tableView()->setContentOffset({0, 160});
    settle();
    // The second round goes through the cell's own button, where the first called the handler
    // directly.
    ASSERT_TRUE(tapOn(localizedString("REWARD_WALL_PAPER_CELL_DOWNLOAD_BUTTON")));
    ASSERT_TRUE(runUntil([&] { return alert() != nullptr; }));
    EXPECT_EQ(alert()->message(), foundation::localizedFormat(
                                      "REWARD_WALL_PAPER_ALERT_DOWNLOAD_TITLE", "Item wallpaper"));
}

// The questionnaire product's three roads and the refused status answer.
TEST_F(LRVHookProductsDataSourceTest, QuestionnaireRoads) {
    // No products are listed here. Each road makes its own product and hands it straight to the
    // source.
    open();
    service.route("POST", "/service/ridds/subscribe/v1",
                  CannedResponse::json({{"status", 1}, {"subscribe", 1}}));
    struct Road {
        Json status;
        const char* confirmation;  // nullptr: the overlay's error
        // Class name of the controller that must be topmost after confirming; null where no screen
        // opens.
        const char* screenClass;
    };
    // The roads show the order of the decisions. A userStatus other than 1 refuses, even with both
    // other values at 1. Then a finished questionnaire leads to the completion screen. Otherwise
    // emailStatus chooses: 1 opens the survey, 0 the e-mail start.
    const std::vector<Road> roads = {
        {{{"userStatus", 1}, {"emailStatus", 1}, {"questionnaireStatus", 1}},
         "RIDD_PRODUCTSUBSCRIBE_SURVEYCOMPLETE_CONFIRMDIALOG",
         "LRVProductSubscriptionCompleteViewController"},
        {{{"userStatus", 1}, {"emailStatus", 1}, {"questionnaireStatus", 0}},
         "RIDD_PRODUCTSUBSCRIBE_CONFIRMDIALOG",
         "LRVGRIDSurveyInputViewController"},
        {{{"userStatus", 1}, {"emailStatus", 0}, {"questionnaireStatus", 0}},
         "RIDD_PRODUCTSUBSCRIBE_CONFIRMDIALOG",
         "LRVProductSubscriptionEmailStartViewController"},
        {{{"userStatus", 2}, {"emailStatus", 1}, {"questionnaireStatus", 1}}, nullptr, nullptr},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.status.dump());
        Json answer = road.status;
        // The request itself succeeds on each road, the refused one included. The refusal comes
        // from userStatus, not from a failed answer.
        answer["status"] = 1;
        service.route("GET", "/service/ridds/getStatus/v1/*", CannedResponse::json(answer));
        // A fresh product for each road, so nothing an earlier road did to it carries over. Type 0
        // is the questionnaire product.
        auto product = LRVHookProduct::productWithID(
            "survey", 9, {{"productType", 0}, {"name", "Flower survey"}});
        ASSERT_TRUE(product);
        // Requests add up over the roads, so the check below compares with the count at the start
        // of this one.
        const auto subscribes = requestsTo("/service/ridds/subscribe/v1");
        source()->subscribeToProduct(product);
        if (!road.confirmation) {
            ASSERT_TRUE(runUntil([] {
                return ui::ProgressOverlay::sharedView()->kind() == ui::ProgressOverlayKind::Error;
            }));
            EXPECT_FALSE(alert());
            settle();
            continue;
        }
        // The confirmation waits for the thumbnail load, which fails here at once.
        ASSERT_TRUE(runUntil([&] { return alert() != nullptr; }));
        settle();
        EXPECT_EQ(alert()->title(), "Flower survey");
        EXPECT_EQ(alert()->message(), localizedString(road.confirmation));
        EXPECT_FALSE(ui::ProgressOverlay::isVisible());
        ASSERT_TRUE(tapOn(localizedString("RIDD_PRODUCTSUBSCRIBE_CONFIRMBUTTON")));
        std::shared_ptr<ui::ViewController> shown;
        // The screen comes in with an animation, so the clock has to move between the tries;
        // waiting alone would not bring it up.
        ASSERT_TRUE(advanceUntil(
            [&] {
                shown =
                    LRVUtilities::topmostViewControllerInHierarchy(window->rootViewController());
                return shown && LRVUtilities::className(typeid(*shown)) == road.screenClass;
            },
            0.1));
        EXPECT_TRUE(
            std::dynamic_pointer_cast<ui::NavigationController>(shown->navigationController()));
        // Only the road with a finished questionnaire subscribes at once; the other two open a
        // screen first and send nothing yet. The std::string makes the comparison one of text, not
        // of pointers.
        EXPECT_EQ(
            requestsTo("/service/ridds/subscribe/v1"),
            subscribes + (road.confirmation == std::string("RIDD_PRODUCTSUBSCRIBE_SURVEYCOMPLETE_"
                                                           "CONFIRMDIALOG")
                              ? 1
                              : 0));
        // Their completion closes them.
        tabs->dismissViewControllerAnimated(false);
        settle();
    }
}

// The questionnaire product the service lists has a row whose apply button leads, after one
// confirmation, to the questionnaire form.
TEST_F(LRVHookProductsDataSourceTest, AListedQuestionnaireProductLeadsToTheForm) {
    // The questionnaire product has type 0 and price 0. It stands second, which shows that it gets
    // a row of its own among the point products.
    products = Json::array({productJSON("lottery", 1, 10, 1), productJSON("survey", 0, 0, 2)});
    open();
    ASSERT_EQ(rows(*screen->tableView()), std::vector<long>{2});
    auto table = screen->tableView();
    // Puts the top of the second row 64 below the table's top edge, so its button can be tapped. A
    // row at y 500, for example, gives an offset of 436.
    table->setContentOffset({0, table->rectForRowAtIndexPath({0, 1}).y() - 64});
    settle();
    auto row = cell(1);
    ASSERT_TRUE(row);
    // A questionnaire product costs no points: it shows the plain apply button in place of the one
    // with the price, and keeps the guidelines.
    ASSERT_TRUE(row->hookProduct()->isHookProduct());
    EXPECT_FALSE(row->applyButton()->isHidden());
    EXPECT_TRUE(row->rewardPointButton()->isHidden());
    EXPECT_FALSE(row->guidelinesButton()->isHidden());
    ASSERT_TRUE(row->applyButton()->isEnabled());
    // A real tap at the button's centre, so a view lying over the button would fail the test.
    window->tap(centreOf(*row->applyButton()));
    ASSERT_TRUE(runUntil([&] { return alert() != nullptr; }));
    settle();
    EXPECT_EQ(alert()->title(), "Item survey");
    EXPECT_EQ(alert()->message(), localizedString("RIDD_PRODUCTSUBSCRIBE_CONFIRMDIALOG"));
    ASSERT_TRUE(tapOn(localizedString("RIDD_PRODUCTSUBSCRIBE_CONFIRMBUTTON")));
    std::shared_ptr<ui::ViewController> shown;
    ASSERT_TRUE(advanceUntil(
        [&] {
            shown = LRVUtilities::topmostViewControllerInHierarchy(window->rootViewController());
            return shown &&
                   LRVUtilities::className(typeid(*shown)) == "LRVGRIDSurveyInputViewController";
        },
        0.1));
    // Confirming must not subscribe by itself, or the user would be signed up before filling in
    // the form.
    EXPECT_EQ(requestsTo("/service/ridds/subscribe/v1"), 0u) << "the form subscribes";
    tabs->dismissViewControllerAnimated(false);
    settle();
}

TEST_F(LRVHookProductsDataSourceTest, GetPointsOpensTheOffersAndUsePointsClosesThem) {
    open();
    // One answer for all reward requests by GET, with an empty list of offers. The test is about
    // opening and closing the screen, not its rows.
    service.route("GET", "/service/rewards/*",
                  CannedResponse::json({{"status", 1}, {"pointItems", Json::array()}}));
    source()->openPointGetView();
    std::shared_ptr<LRVRewardItemsViewController> offers;
    ASSERT_TRUE(advanceUntil(
        [&] {
            offers = std::dynamic_pointer_cast<LRVRewardItemsViewController>(
                LRVUtilities::topmostViewControllerInHierarchy(window->rootViewController()));
            return offers != nullptr;
        },
        0.1));
    auto stamps = stampsOf("402000");
    ASSERT_EQ(stamps.size(), 1u);
    // The stamp names the class of the screen the offers were opened from.
    EXPECT_EQ(stamps[0].attributes.value("from_view", ""), "LRVProfileViewController");
    // The opener has to set this handler, since it is what brings the user back from the offers to
    // the products.
    ASSERT_TRUE(offers->rewardItemPointUseHandler());
    offers->rewardPointViewDidTapPointUseButton();
    settle();
    // The profile itself must be on top again, the same object and not a new one.
    EXPECT_EQ(LRVUtilities::topmostViewControllerInHierarchy(window->rootViewController()), screen);
}

// The balance strip under the limited products shows "Get points": a tap stamps it and opens the
// offers, as the same words in the shortage alert do (a device-only user signs up first).
TEST_F(LRVHookProductsDataSourceTest, TheStripsGetPointsOpensTheOffersAsTheAlertDoes) {
    open();
    service.route("GET", "/service/rewards/*",
                  CannedResponse::json({{"status", 1}, {"pointItems", Json::array()}}));
    auto strip = screen->rewardPointView();
    ASSERT_TRUE(strip && !strip->isHidden());
    auto getPoints = strip->getPointButton();
    ASSERT_TRUE(getPoints && !getPoints->isHidden());
    // Looks at the topmost controller each time it is called, so it serves the waits and also the
    // check that the offers are not up yet.
    auto offersShown = [&] {
        return std::dynamic_pointer_cast<LRVRewardItemsViewController>(
                   LRVUtilities::topmostViewControllerInHierarchy(window->rootViewController())) !=
               nullptr;
    };
    window->tap(centreOf(*getPoints));
    ASSERT_TRUE(advanceUntil(offersShown, 0.1)) << "the strip's \"Get points\" opened nothing";
    EXPECT_EQ(stampsOf("401010").size(), 1u);
    auto stamps = stampsOf("402000");
    ASSERT_EQ(stamps.size(), 1u);
    EXPECT_EQ(stamps[0].attributes.value("from_view", ""), "LRVProfileViewController");
    // Closes the offers so that the strip can be tapped again for the second half.
    tabs->dismissViewControllerAnimated(false);
    settle();

    // A device-only user: the sign-up first, then the offers once a member.
    LRVRegistrationScenes::registerStoryboard(AccountPortAdapters::make());
    LRVAccountManager::setLevelToROMForced();
    window->tap(centreOf(*getPoints));
    settle();
    EXPECT_FALSE(offersShown());
    ASSERT_TRUE(LRVRegistrationNavigationController::shownNavigationController());
    // The order matters: closing the flow is what lets the held action go on, and by then the user
    // has to be a member, or there would be no offers to see.
    accounttest::becomeMember(5);
    LRVRegistrationNavigationController::dismiss();
    ASSERT_TRUE(advanceUntil(offersShown, 0.1));
    // Two taps, two stamps: going on after the sign-up adds no third. An apply tap differs, as it
    // is run again from its start.
    EXPECT_EQ(stampsOf("401010").size(), 2u);
    tabs->dismissViewControllerAnimated(false);
    settle();
}

TEST_F(LRVHookProductsDataSourceTest, GuidelineHashtagsAndDeferredRowReloads) {
    products = Json::array({productJSON("print", 4, 5, 1), productJSON("card", 4, 5, 2)});
    open();
    // Called on the source directly. The page it opens takes its title from the texts, not from
    // the address.
    source()->hookCellDidSelectGuidelineURL(service.url("/guideline?locale=en"));
    std::shared_ptr<ui::ViewController> shown;
    ASSERT_TRUE(advanceUntil(
        [&] {
            shown = LRVUtilities::topmostViewControllerInHierarchy(window->rootViewController());
            return shown && shown != screen;
        },
        0.1));
    EXPECT_EQ(shown->title(), localizedString("RIDD_PROFILE_GUIDELINE_BUTTON_TITLE"));
    EXPECT_EQ(stampsOf("300150").size(), 1u);
    tabs->dismissViewControllerAnimated(false);
    settle();

    // Hashtag pages are pushed on the profile's navigation, so its depth tells whether one opened.
    const auto depth = navigation->viewControllers().size();
    source()->hookCellDidSelectHashTag("");
    settle();
    EXPECT_EQ(navigation->viewControllers().size(), depth) << "no text, no page";
    // The hashtags in the shop's description come in through another method than those of the
    // cells, but must lead to the same list.
    source()->profileInfoDidSelectHashtag("#flowers");
    settle();
    ASSERT_EQ(navigation->viewControllers().size(), depth + 1);
    EXPECT_EQ(LRVUtilities::className(typeid(*navigation->viewControllers().back())),
              "LikePostViewController");
    navigation->popViewControllerAnimated(false);
    settle();

    // Two layout changes reload the row twice, each on a later turn; a cell out of the
    // table reloads nothing.
    screen->tableView()->setContentOffset({0, 160});
    settle();
    auto row = cell(0);
    ASSERT_TRUE(row);
    // The reload is put off because the call comes from the cell while it is being laid out.
    // Reloading at once could replace that very cell, so right after both calls the table must
    // still hold the same one.
    source()->hookCellDidChangeLayout(*row);
    source()->hookCellDidChangeLayout(*row);
    EXPECT_EQ(screen->tableView()->cellForRowAtIndexPath({0, 0}), row) << "not at once";
    settle();
    EXPECT_NE(screen->tableView()->cellForRowAtIndexPath({0, 0}), nullptr);
    // A cell that was never in the table has no row to look up. The call must return quietly
    // instead of reloading a wrong row.
    auto stray = std::make_shared<LRVHookItemCell>(ui::TableViewCellStyle::Default, "stray");
    source()->hookCellDidChangeLayout(*stray);
    settle();
}

// A row's height is measured once per product and kept until the product changes: its
// picture arriving, or the list bringing it changed.
TEST_F(LRVHookProductsDataSourceTest, HeightsAreKeptPerProductUntilItChanges) {
    products = Json::array({productJSON("print", 4, 5, 1), productJSON("card", 4, 5, 2)});
    open();
    auto list = source()->hookProductList();
    // These first calls give the heights that the later steps compare with.
    const double print = source()->heightForCellAtIndex(0);
    const double card = source()->heightForCellAtIndex(1);
    auto wordy = [&](int words) {
        std::string text;
        for (int i = 0; i < words; ++i)
            text += "flowers ";
        return text;
    };
    // Changed behind the list's back: the kept height stands.
    list->productAtIndex(0)->setProductDescription(wordy(80));
    EXPECT_EQ(source()->heightForCellAtIndex(0), print);

    // The cell's layout changed (its picture arrived): measured again, the other row kept.
    ASSERT_TRUE(cell(0));
    // Drops the kept height of this cell's product only. The next question measures with the long
    // text and gives a larger number.
    source()->hookCellDidChangeLayout(*cell(0));
    const double measured = source()->heightForCellAtIndex(0);
    EXPECT_GT(measured, print);
    // The second product changes as well, but no one reports it, so its old height has to stand.
    // If one report dropped all heights, the check below would fail.
    list->productAtIndex(1)->setProductDescription(wordy(80));
    EXPECT_EQ(source()->heightForCellAtIndex(1), card);
    settle();

    // The list reloaded with the products as the service has them: measured again.
    products[0]["description"] = "Short.";
    bool reloaded = false;
    // The flag is captured by reference, so the test has to wait for the completion before it
    // ends.
    source()->reloadDataAsynchronouslyWithCompletion([&] { reloaded = true; }, nullptr);
    ASSERT_TRUE(runUntil([&] { return reloaded; }));
    settle();
    EXPECT_LT(source()->heightForCellAtIndex(0), measured);
    EXPECT_EQ(source()->heightForCellAtIndex(1), card);
}

// Signing up comes before the other checks, and the tap that led there is run again once the user
// is a member.
TEST_F(LRVHookProductsDataSourceTest, ADeviceOnlyUserSignsUpAndTheTapRunsAgain) {
    products = Json::array({productJSON("print", 4, 5, 1)});
    balance = 3;
    open();
    LRVRegistrationScenes::registerStoryboard(AccountPortAdapters::make());
    LRVAccountManager::setLevelToROMForced();
    // The balance is known and 2 short, so if the point check came first, the shortage alert would
    // show here.
    LRVRewardTransactionManager::setRewardPoint(3, std::nullopt);
    auto product = source()->hookProductList()->productAtIndex(0);
    source()->hookCellDidSelectApply(product);
    settle();
    EXPECT_FALSE(alert()) << "short of points, but sent to sign up first";
    auto flow = LRVRegistrationNavigationController::shownNavigationController();
    ASSERT_TRUE(flow);
    EXPECT_EQ(flow->previousViewType(), 20);
    accounttest::becomeMember(5);
    // The sign-in ended the earlier balance; the new member's own arrives before the replay.
    EXPECT_FALSE(LRVRewardTransactionManager::rewardPoint());
    // Has to happen before the flow closes, because closing runs the tap again. Without a known
    // balance the alert would name the whole price, 5, instead of 2.
    LRVRewardTransactionManager::setRewardPoint(3, std::nullopt);
    LRVRegistrationNavigationController::dismiss();
    settle();
    ASSERT_TRUE(alert());
    EXPECT_EQ(alert()->message(), localizedString("REWARD_LIMITED_ALERT_POINT_DESCRIPTION3"));
    EXPECT_EQ(alertPoints(), 2);
    EXPECT_EQ(stampsOf("300020").size(), 2u) << "the replay starts from the beginning";
}

// Runs the whole way of a bought wallpaper: state check, question, download, unpacking, saving to
// the photo library.
TEST_F(LRVHookProductsDataSourceTest, ABoughtWallpaperReachesTheAlbum) {
    products = Json::array({productJSON("wallpaper", 4, 20, 1, 1)});
    open();
    testsupport::ZipWriter zip;
    // The pictures lie in a folder inside the archive, not at its top, and the app has to find
    // them there.
    zip.addFolder("summer");
    zip.addFile("summer/a.jpg", pointstest::picture(64, 96, 0.2));
    zip.addFile("summer/b.jpg", pointstest::picture(64, 96, 0.7));
    CannedResponse archive;
    archive.contentType = "application/zip";
    archive.body = zip.finish();
    service.route("GET", "/contents/summer.zip", archive);
    // The contents address points to the archive served just above, so the download meets a real
    // zip.
    service.route("GET", "/service/rewards/checkState/v1/*",
                  CannedResponse::json({{"status", 1},
                                        {"purchaseStatus", 1},
                                        {"contentsUrl", service.url("/contents/summer.zip")}}));
    source()->hookCellDidSelectUse(source()->hookProductList()->productAtIndex(0));
    ASSERT_TRUE(runUntil([&] { return alert() != nullptr; }));
    settle();
    // Nothing is fetched until the user agrees; this button starts the download.
    ASSERT_TRUE(tapOn(localizedString("REWARD_WALL_PAPER_ALERT_DOWNLOAD_BUTTON")));
    // The archive's folder is named like the archive.
    ASSERT_TRUE(advanceUntil(
        [&] {
            return alert() &&
                   alert()->message() == foundation::localizedFormat("REWARD_WALL_PAPER_DOWNLOADED",
                                                                     "Item wallpaper");
        },
        0.1));
    // Two pictures and no more: the folder entry does not count as one. The number is that of the
    // whole album, so the test relies on it being empty at the start.
    EXPECT_EQ(media::PhotoLibrary::shared().assets(media::PhotoLibrary::kSavedPhotosName).size(),
              2u);
    EXPECT_FALSE(ui::ProgressOverlay::isVisible());
}

}  // namespace

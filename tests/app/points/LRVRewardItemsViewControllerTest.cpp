// The point offers screen: its look, collecting points, descriptions that open and close,
// offers that open their page, the check on activation, closing and the point-use handler.

#include <gtest/gtest.h>

#include "PointsTestSupport.h"
#include "app/points/LRVMoreReadButton.h"
#include "app/points/LRVPointItem.h"
#include "app/points/LRVPointItemListManager.h"
#include "app/points/LRVRewardItemsViewController.h"
#include "app/points/LRVRewardPointItemCell.h"
#include "app/points/LRVRewardPointView.h"
#include "app/points/LRVRewardTransactionManager.h"
#include "app/points/PointsPorts.h"
#include "app/points/PointsScenes.h"
#include "app/service/LRVAccountTestSupport.h"
#include "app/shell/PointsPortAdapters.h"
#include "app/timeline/ScreenTestSupport.h"
#include "platform/display/Screenshot.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/RefreshTableHeaderView.h"
#include "platform/ui/TableView.h"
#include "support/Screenshots.h"

namespace {

using foundation::localizedString;
using pointstest::stampsOf;
using testsupport::CannedResponse;

class LRVRewardItemsViewControllerTest : public timelinetest::ScreenFixture {
  protected:
    testsupport::StandInService service;
    std::shared_ptr<ui::NavigationController> navigation;
    std::shared_ptr<LRVRewardItemsViewController> screen;
    std::set<std::string> installed;
    // Addresses handed to the handler set in SetUp, in order. A test that puts in its own handler
    // leaves this empty.
    std::vector<std::string> opened;
    // Grant ids the service reports as achieved. Having "welcome" here is what makes the first
    // offer collectable from the start.
    Json achieved = Json::array({"welcome"});
    // Sent with the first page, the state answer and the grant answer, so the three agree. A grant
    // adds 10, taking 20 to 30.
    int balance = 20;
    bool moreOffers = false;

    void SetUp() override {
        ScreenFixture::SetUp();
        service.useForAllEndpoints();
        // The achieved-list route below ends in token-5, so the member number and that path have
        // to change together.
        accounttest::becomeMember(5);
        auto& application = ui::Application::sharedApplication();
        // The set is looked up at each call, so an app inserted after open() counts as installed
        // from then on.
        application.setCanOpenURLHandler(
            [this](const std::string& url) { return installed.count(url) > 0; });
        application.setOpenURLHandler([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
        // The last argument differs for each picture (0.25, 0.5 and 0.75), so the three icons are
        // not built alike.
        for (int i = 1; i <= 3; ++i)
            service.route(
                "GET", "/pictures/offer" + std::to_string(i) + ".jpg",
                CannedResponse::text(pointstest::picture(110, 110, i / 4.0), "image/jpeg"));
        service.route("GET", "/service/rewards/getAchievedPointGrantIdList/v1/token-5",
                      [this](const testsupport::RecordedRequest&) {
                          return CannedResponse::json({{"status", 1}, {"pointGrantIds", achieved}});
                      });
        // The page number is the last part of the path. Only a path ending in "/1" is answered,
        // which keeps the screen loading for as long as a test needs once it has asked for page 2.
        service.route("GET", "/service/rewards/getPointGrantItemList/v1/*",
                      [this](const testsupport::RecordedRequest& request) {
                          if (!request.path.ends_with("/1")) {
                              // Later pages never come: their loading row stays.
                              CannedResponse pending = CannedResponse::json({{"status", 1}});
                              pending.stallAfter = 0;
                              return pending;
                          }
                          return CannedResponse::json({{"status", 1},
                                                       {"point", balance},
                                                       {"pointExpireLimit", 1798761600},
                                                       {"pointItems", offers()},
                                                       {"hasNext", moreOffers ? 1 : 0}});
                      });
        // Asked for when an offer's button is tapped, before its page opens. It repeats the
        // balance and changes nothing.
        service.route("GET", "/service/rewards/getPointGrantItemState/v1/*",
                      [this](const testsupport::RecordedRequest&) {
                          return CannedResponse::json({{"status", 1}, {"point", balance}});
                      });
        // Collecting adds 10, the getPoint of the welcome offer, and empties the achieved list, so
        // a later load of that list no longer names the offer.
        service.route("POST", "/service/rewards/grantPoint/v1",
                      [this](const testsupport::RecordedRequest&) {
                          balance += 10;
                          achieved = Json::array();
                          return CannedResponse::json({{"status", 1}, {"point", balance}});
                      });
        service.route("POST", "/service/rewards/setInstalledApps/v1",
                      CannedResponse::json({{"status", 1}}));
    }
    // The application object is shared and both handlers hold this fixture, so they are taken out
    // before it goes. The screen and its navigation are let go before the base fixture is torn
    // down.
    void TearDown() override {
        auto& application = ui::Application::sharedApplication();
        application.setCanOpenURLHandler(nullptr);
        application.setOpenURLHandler(nullptr);
        screen.reset();
        navigation.reset();
        ScreenFixture::TearDown();
    }

    // One offer for each kind of row, in row order: row 0 is collectable because its id is in the
    // achieved list, row 1 leads to a web page and has a description long enough to need opening,
    // and row 2 depends on an installed app. The url of row 2 has the javascript scheme, which a
    // tap must not open. Tests refer to the rows by these positions, so a new offer belongs at the
    // end.
    Json offers() const {
        return Json::array(
            {{{"pointGrantId", "welcome"},
              {"pointGrantType", 101},
              {"name", "Welcome bonus"},
              {"iconFile", service.url("/pictures/offer1.jpg")},
              {"description", "Collect your first points."},
              {"getPoint", 10},
              {"url", "https://offers.example/welcome"}},
             {{"pointGrantId", "survey"},
              {"pointGrantType", 105},
              {"name", "Answer a short survey"},
              {"iconFile", service.url("/pictures/offer2.jpg")},
              {"description",
               "Tell us what you like to photograph. The survey takes about three minutes and "
               "your answers help us choose the next filters. Come back here when you are done "
               "to collect your points."},
              {"getPoint", 5},
              {"url", "https://offers.example/survey"}},
             {{"pointGrantId", "puzzle"},
              {"pointGrantType", 0},
              {"name", "Install Lirvane Puzzle"},
              {"iconFile", service.url("/pictures/offer3.jpg")},
              {"description", "Install the game and open it once."},
              {"getPoint", 30},
              {"appStoreId", "900000001"},
              {"urlScheme", "lirvanepuzzle://"},
              {"url", "javascript:alert(1)"}}});
    }

    // Brings the screen to rest with its first page in place. A failed ASSERT leaves this helper,
    // not the test that called it.
    void open() {
        PointsScenes::registerScenes(PointsPortAdapters::make());
        navigation = LRVRewardItemsViewController::navigationControllerFromStoryboard();
        ASSERT_TRUE(navigation);
        screen = std::dynamic_pointer_cast<LRVRewardItemsViewController>(
            navigation->viewControllers().front());
        ASSERT_TRUE(screen);
        // Shown at once, so that the appearance's refresh is the first load.
        root->presentViewController(navigation, false);
        // The loading overlay goes with the last of the first answers, which may come after
        // the rows; until then it takes every tap.
        ASSERT_TRUE(runUntil([&] {
            // Three things have to be true together: the 401000 stamp is recorded, the rows are
            // in, and the overlay is gone. Dropping the last would let a test's first tap land on
            // the overlay.
            return !stampsOf("401000").empty() && !screen->pointItems().empty() &&
                   !ui::ProgressOverlay::isVisible();
        }));
        settle();
    }
    // Moves time on by 30 steps of 0.1, three seconds in all, so that animations can end, then
    // lays out what is pending so that frames read afterwards are current.
    void settle() {
        for (int i = 0; i < 30; ++i)
            advance(0.1);
        ui::View::layoutPendingViews();
    }
    // Counts paths that start with the prefix: rfind from position 0 can match only at the start,
    // and each match adds 1. A prefix that stops before the version and page counts the requests
    // for all pages together.
    std::size_t requestsTo(const std::string& prefix) {
        std::size_t n = 0;
        for (const auto& request : service.requests())
            n += request.path.rfind(prefix, 0) == 0;
        return n;
    }
    // Offers are in section 0. The result is null when the table gives no cell for the row or one
    // of another class, so a caller must have the row on screen before using it.
    std::shared_ptr<LRVRewardPointItemCell> cell(long row) {
        return std::dynamic_pointer_cast<LRVRewardPointItemCell>(
            screen->tableView()->cellForRowAtIndexPath({0, row}));
    }
    // Taps the window at the view's centre rather than calling the button, so a view lying over
    // that point gets the tap instead. Scroll the control clear of the balance strip first.
    void tapView(const std::shared_ptr<ui::View>& view) {
        ASSERT_TRUE(view);
        window->tap(centreOf(*view));
    }
};

TEST_F(LRVRewardItemsViewControllerTest, TheOffersWithAnOpenDescriptionAndTheLoadingRow) {
    // Must come before open(), as the first page carries the flag that brings the loading row.
    moreOffers = true;
    open();
    EXPECT_EQ(screen->title(), localizedString("OTHER_MENU_TITLE_REWARD_POINTGET"));
    // The three titles follow the state of each offer: achieved and ready to collect, a page to
    // visit, and an app not yet installed.
    EXPECT_EQ(cell(0)->applyButton()->currentTitle(),
              localizedString("OTHER_MENU_TITLE_REWARD_POINTGET"));
    EXPECT_EQ(cell(1)->applyButton()->currentTitle(),
              localizedString("REWARD_POINTGET_BUTTON_TYPE1"));
    EXPECT_EQ(cell(2)->applyButton()->currentTitle(),
              localizedString("REWARD_POINTGET_BUTTON_TYPE2"));
    EXPECT_EQ(cell(1)->categoryLabel()->text(),
              localizedString("REWARD_POINT_ITEM_CATEGORY_NAME_105"));
    EXPECT_EQ(cell(1)->pointLabel()->text(), "5");
    // A closed description keeps beside its toggle.
    EXPECT_LE(cell(2)->informationLabel()->frame().maxX() + 5,
              cell(2)->moreReadButton()->frame().x());
    tapView(cell(1)->moreReadButton()->button());
    settle();
    EXPECT_EQ(screen->openItemSet(), std::set<long>{1});
    // 124 is the height of a closed row. Only the opened row may grow; its neighbour keeps exactly
    // that height.
    EXPECT_GT(screen->tableView()->rectForRowAtIndexPath({0, 1}).height(), 124);
    EXPECT_EQ(screen->tableView()->rectForRowAtIndexPath({0, 0}).height(), 124);
    EXPECT_EQ(stampsOf("402030").size(), 1u);
    // The strip sits along the bottom, showing the balance of the page.
    const ui::Rect strip = screen->rewardPointView()->frame();
    EXPECT_EQ(strip.maxY(), screen->view()->bounds().height());
    EXPECT_EQ(strip.height(), 48);
    EXPECT_EQ(screen->rewardPointView()->pointCount(), 20);
    auto table = screen->tableView();
    // The furthest offset: content height plus bottom inset less the visible height. With content
    // of 500, an inset of 48 and a height of 460, that is 88. It brings the loading row into view,
    // which starts the load of page 2.
    table->setContentOffset(
        {0, table->contentSize().height + table->contentInset().bottom - table->bounds().height()});
    settle();
    // The second section holds the loading row and is there because the first page said more
    // offers follow.
    EXPECT_EQ(screen->tableView()->numberOfSections(), 2);
    // Looks through all recorded requests, since icon requests may arrive in between and page 2
    // need not be the latest.
    EXPECT_TRUE(runUntil([&] {
        for (const auto& request : service.requests()) {
            if (request.path.rfind("/service/rewards/getPointGrantItemList/v1/", 0) == 0 &&
                request.path.ends_with("/2"))
                return true;
        }
        return false;
    }));
    // Page 2 is never answered, so the loading row is sure to be still there when the picture is
    // taken.
    EXPECT_TRUE(screen->isLoading());
    // Every icon in view has arrived.
    ASSERT_TRUE(runUntil([&] {
        ui::View::layoutPendingViews();
        // A row without a cell is passed over, as scrolling to the end may have taken it off
        // screen. Waiting for it would never finish.
        for (long row = 0; row < 3; ++row) {
            auto shown = cell(row);
            if (shown && shown->iconImageView()->image().size().width == 0)
                return false;
        }
        return true;
    }));
    settle();
    EXPECT_TRUE(testsupport::matchesScreenshot(display::Screenshot::capture(*window, 2),
                                               "points/reward_items.png"));
}

// An offer's name is shown whole on its two lines, in Japanese as in English: the name's
// label holds two lines of either script, between the category and the points.
TEST_F(LRVRewardItemsViewControllerTest, AnOffersNameIsShownWholeOnTwoLinesInAnyScript) {
    using graphics::TextLayout;
    const char* names[] = {"Install Lirvane Puzzle", "Answer a short survey",
                           "Lirvane Puzzle\u3092\u30a4\u30f3\u30b9\u30c8\u30fc\u30eb",
                           "\u304b\u3093\u305f\u3093\u30a2\u30f3\u30b1\u30fc\u30c8\u306b"
                           "\u56de\u7b54",
                           "\u590f\u306e\u30ad\u30e3\u30f3\u30da\u30fc\u30f3\u306b\u53c2"
                           "\u52a0"};
    // The cell stands alone, without the screen or the service. It is reused for each name, so
    // every setPointItem must fully replace the name before it.
    LRVRewardPointItemCell cell(ui::TableViewCellStyle::Default, "Cell",
                                PointsPortAdapters::make());
    for (const char* name : names) {
        SCOPED_TRACE(name);
        cell.setPointItem(LRVPointItem::initWithDictionary({{"pointGrantId", "x"},
                                                            {"pointGrantType", 104},
                                                            {"name", name},
                                                            {"description", "d"}}),
                          {0, 0}, false);
        auto title = cell.titleLabel();
        // Measures the name at the label's own width with no limit on height. A name that wrapped
        // to a third line would need more height than the label has and fail the check below.
        const auto needed = TextLayout::sizeOfText(name, title->font(),
                                                   {title->bounds().width(), TextLayout::unlimited},
                                                   graphics::LineBreakMode::WordWrap);
        EXPECT_LE(needed.height, title->bounds().height());
        // From top to bottom the order is category, name, points. Edges may touch but not overlap.
        EXPECT_LE(title->frame().maxY(), cell.pointLabel()->frame().y());
        EXPECT_LE(cell.categoryLabel()->frame().maxY(), title->frame().y());
    }
}

TEST_F(LRVRewardItemsViewControllerTest, CollectingPointsTurnsTheRowToGot) {
    open();
    // Type 5 is the collect button. The puzzle offer, whose app is not installed, has type 4
    // instead.
    EXPECT_EQ(LRVRewardPointItemCell::applyButtonType(*screen->pointItems()[0]), 5);
    tapView(cell(0)->applyButton());
    // Waits in two steps, first for the request to reach the service and then for the success
    // message, so a failure shows which half went wrong.
    ASSERT_TRUE(runUntil([&] { return requestsTo("/service/rewards/grantPoint/v1") == 1; }));
    ASSERT_TRUE(runUntil([&] {
        return ui::ProgressOverlay::sharedView()->kind() == ui::ProgressOverlayKind::Success;
    }));
    settle();
    // Status 1 means already collected, and it is what turns the button off and changes its title.
    EXPECT_EQ(screen->pointItems()[0]->pointGetStatus(), 1u);
    EXPECT_FALSE(cell(0)->applyButton()->isEnabled());
    EXPECT_EQ(cell(0)->applyButton()->currentTitle(),
              localizedString("REWARD_POINTGET_BUTTON_TYPE3"));
    // 20 at the start plus the 10 granted. The strip takes the new balance from the grant's
    // answer.
    EXPECT_EQ(screen->rewardPointView()->pointCount(), 30);
    auto stamps = stampsOf("402020");
    ASSERT_EQ(stamps.size(), 1u);
    EXPECT_EQ(stamps[0].attributes.value("productId", ""), "welcome");
    EXPECT_EQ(stamps[0].attributes.value("getPoint", 0), 10);
    // A got offer cannot be tapped.
    tapView(cell(0)->applyButton());
    settle();
    // The settling above gives a second request time to show up, so a count still at 1 means the
    // tap was ignored.
    EXPECT_EQ(requestsTo("/service/rewards/grantPoint/v1"), 1u);
}

TEST_F(LRVRewardItemsViewControllerTest, OffersOpenOnlyWebPages) {
    open();
    tapView(cell(1)->applyButton());
    // The page opens once the offer's state has come back from the service.
    ASSERT_TRUE(runUntil([&] { return !opened.empty(); }));
    settle();
    EXPECT_EQ(opened, (std::vector<std::string>{"https://offers.example/survey"}));
    // The app is not in the installed set and the offer's url is no web address, so nothing may
    // open. There is no event to wait for, hence the wait for quiet before counting.
    tapView(cell(2)->applyButton());
    ASSERT_TRUE(runUntilQuiet());
    settle();
    EXPECT_EQ(opened.size(), 1u);
    // Both taps are stamped, including the one that opened nothing.
    EXPECT_EQ(stampsOf("402010").size(), 2u);
}

TEST_F(LRVRewardItemsViewControllerTest, AnOfferPageThatCannotBeOpenedSaysSo) {
    // A desktop without a browser to hand the page to.
    ui::Application::sharedApplication().setOpenURLHandler(
        [](const std::string&) { return false; });
    open();
    tapView(cell(1)->applyButton());
    ASSERT_TRUE(runUntil([] { return ui::ProgressOverlay::isVisible(); }));
    EXPECT_EQ(ui::ProgressOverlay::sharedView()->kind(), ui::ProgressOverlayKind::Error);
    EXPECT_EQ(ui::ProgressOverlay::sharedView()->status(),
              std::optional<std::string>(localizedString("REWARD_POINTGET_OPEN_FAILED")));
    // The overlay is shared by the whole process, so the message is taken down here rather than
    // left for the next test.
    ui::ProgressOverlay::dismiss();
}

TEST_F(LRVRewardItemsViewControllerTest, ADescriptionClosesAndItsRowGoesToTheTop) {
    open();
    // The table starts at its top, or above it by an inset, so the offset checked at the end comes
    // from this test's own scrolling and from closing the row.
    EXPECT_LE(screen->tableView()->contentOffset().y, 0);
    tapView(cell(1)->moreReadButton()->button());
    settle();
    ASSERT_EQ(screen->openItemSet(), std::set<long>{1});
    EXPECT_EQ(cell(1)->moreReadButton()->button()->currentTitle(),
              localizedString("REWARD_POINTGET_CELL_BUTTON_CLOSE"));
    // The open row's close control brought above the balance strip, as a person scrolls to it.
    auto table = screen->tableView();
    const ui::Rect opened = table->rectForRowAtIndexPath({0, 1});
    // Puts the row's bottom edge level with the top of the inset, never scrolling above 0. With a
    // height of 460 and an inset of 48, 412 is in view: a row ending at 500 needs an offset of 88,
    // one ending at 400 needs none.
    table->setContentOffset({0, std::max(0.0, opened.maxY() - (table->bounds().height() -
                                                               table->contentInset().bottom))});
    settle();
    tapView(cell(1)->moreReadButton()->button());
    settle();
    EXPECT_TRUE(screen->openItemSet().empty());
    // Scrolled to the row's top, as far as the content allows.
    const double end = std::max(
        0.0, table->contentSize().height + table->contentInset().bottom - table->bounds().height());
    EXPECT_NEAR(table->contentOffset().y, std::min(table->rectForRowAtIndexPath({0, 1}).y(), end),
                1);
}

TEST_F(LRVRewardItemsViewControllerTest, InstallingTheAppMakesItsOfferCollectableOnReturn) {
    open();
    // Noted before the return to the app, to show later that the check on activation loads no list
    // again.
    const auto pages = requestsTo("/service/rewards/getPointGrantItemList");
    EXPECT_EQ(LRVRewardPointItemCell::applyButtonType(*screen->pointItems()[2]), 4);
    // The app has to be in the set before the notification is posted, since that is when the
    // screen asks which apps can be opened.
    installed.insert("lirvanepuzzle://");
    foundation::NotificationCenter::defaultCenter().post(
        ui::UIApplicationDidBecomeActiveNotification);
    ASSERT_TRUE(runUntil([&] {
        // Status 4 here means ready to collect. It is on a different scale from the button type 4
        // above, which means the app is still missing.
        return screen->pointItems()[2]->pointGetStatus() == 4 && !ui::ProgressOverlay::isVisible();
    }));
    settle();
    EXPECT_EQ(requestsTo("/service/rewards/getPointGrantItemList"), pages);
    EXPECT_EQ(cell(2)->applyButton()->currentTitle(),
              localizedString("OTHER_MENU_TITLE_REWARD_POINTGET"));
}

// A pull while the next page loads starts no refresh; its control waits for that load.
TEST_F(LRVRewardItemsViewControllerTest, APullDuringAPageLoadStartsNothing) {
    // Opened on a last page, so that no page load can have started before the first pull
    // (a loading row on screen loads the next page whenever the table asks for it again);
    // the pulled first page says more follow.
    open();
    ASSERT_TRUE(runUntilQuiet());
    moreOffers = true;
    auto table = screen->tableView();
    // Plays the two calls a drag past the top makes, in their order: the scroll to -80, then the
    // release. The false says the table does not go on scrolling after the finger lifts.
    auto pull = [&] {
        table->setContentOffset({0, -80});
        screen->scrollViewDidScroll(*table);
        screen->scrollViewDidEndDragging(*table, false);
    };
    // At rest, a pull loads the list again from its first page.
    const auto firstPages = requestsTo("/service/rewards/getPointGrantItemList");
    pull();
    // Counted from firstPages rather than from zero, so requests made while opening do not matter.
    ASSERT_TRUE(runUntil(
        [&] { return requestsTo("/service/rewards/getPointGrantItemList") == firstPages + 1; }));
    ASSERT_TRUE(runUntil([&] { return !screen->isLoading(); }));
    settle();
    EXPECT_EQ(screen->refreshControl()->state(), ui::RefreshState::Normal);

    // The loading row asks for page 2, which never comes; the counts are taken once the
    // service has that request (after the first page, once on opening and once pulled).
    table->setContentOffset(
        {0, table->contentSize().height + table->contentInset().bottom - table->bounds().height()});
    settle();
    // Both conditions are needed: loading may be set before the request arrives, and counts taken
    // too early would change by themselves afterwards.
    ASSERT_TRUE(runUntil([&] {
        return screen->isLoading() &&
               requestsTo("/service/rewards/getPointGrantItemList") == firstPages + 2;
    }));
    const auto achieved = requestsTo("/service/rewards/getAchievedPointGrantIdList");
    const auto pages = requestsTo("/service/rewards/getPointGrantItemList");
    pull();
    settle();
    // A refresh would ask for the achieved list as well as the first page, so both counts have to
    // stay as they were.
    EXPECT_EQ(requestsTo("/service/rewards/getAchievedPointGrantIdList"), achieved);
    EXPECT_EQ(requestsTo("/service/rewards/getPointGrantItemList"), pages);
    EXPECT_TRUE(screen->isLoading());
    EXPECT_EQ(screen->refreshControl()->state(), ui::RefreshState::Loading);
    EXPECT_EQ(screen->pointItems().size(), 3u) << "the rows stay";
}

TEST_F(LRVRewardItemsViewControllerTest, UsePointsRunsTheHandlerAndCloseDismisses) {
    open();
    int used = 0;
    // The count is read straight after the tap with no waiting, so the handler must run within the
    // tap itself.
    screen->setRewardItemPointUseHandler([&] { ++used; });
    tapView(screen->rewardPointView()->usePointButton());
    EXPECT_EQ(used, 1);
    screen->tapCloseButton();
    // Gives the dismissal time to finish before the root is asked what it still presents.
    settle();
    EXPECT_FALSE(root->presentedViewController());
}

}  // namespace

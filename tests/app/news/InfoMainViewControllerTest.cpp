// The official notices screen against notices pages on the stand-in service.

#include <gtest/gtest.h>

#include "app/account/AccountPorts.h"
#include "app/account/AccountScenes.h"
#include "app/news/InfoDetailCell.h"
#include "app/news/InfoMainViewController.h"
#include "app/news/InfoTitleCell.h"
#include "app/news/NewsPorts.h"
#include "app/news/NoticeBodyLinks.h"
#include "app/service/NoticeDataManager.h"
#include "app/shell/AccountPortAdapters.h"
#include "app/shell/LRVStoryboards.h"
#include "app/shell/NewsPortAdapters.h"
#include "app/uikit/BaseScreenSupport.h"
#include "app/uikit/LRVPushDataManager.h"
#include "app/uikit/UikitTestSupport.h"
#include "platform/display/Screenshot.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/kits/KitRecorder.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/WebView.h"
#include "support/Screenshots.h"
#include "support/StandInService.h"

namespace {

using testsupport::CannedResponse;

// Every notice has the same timestamp, so in these tests they differ by key, title and body.
Json notice(int key, const std::string& title, const std::string& body) {
    return Json{{"sortKey", key},
                {"title", title},
                {"timestamp", "2026-12-01 09:30:00.000"},
                {"content", body}};
}

// Each test sets up its pages first and then calls open(), because the screen asks for page 0 as
// soon as it is pushed. The table has one section for each notice, with the title in row 0 and the
// body in row 1.
class InfoMainTest : public uikittest::WindowFixture {
  protected:
    void SetUp() override {
        WindowFixture::SetUp();
        uikittest::launchAppearance();
        service.useForAllEndpoints();
        // Part of the notices path and of the key for the list of read notices. It has to be set
        // before servePage() or shownCount() is used.
        language = foundation::Locale::preferredLanguages().front();
        LRVStoryboards::registerScenes();
        AccountScenes::registerScenes(AccountPortAdapters::make());
        // Takes every address and reports success, so a tapped link goes no further than this
        // handler.
        ui::Application::sharedApplication().setOpenURLHandler(
            [](const std::string&) { return true; });
    }
    void TearDown() override {
        // The application object is shared by all tests, so the handler is taken off again.
        ui::Application::sharedApplication().setOpenURLHandler(nullptr);
        // The screens are let go before the base fixture takes down what they stand on.
        navigation.reset();
        WindowFixture::TearDown();
    }
    // Page `page` holds notices [first, first + count) of `total`, newest first.
    void servePage(int page, int first, int count, int total) {
        Json list = Json::array();
        // Keys and titles count down from the total. servePage(1, 20, 20, 45) runs i from 20 to 39
        // and gives notices 25 down to 6.
        for (int i = first; i < first + count; ++i)
            list.push_back(notice(total - i, "Notice " + std::to_string(total - i),
                                  "<p>Body of notice " + std::to_string(total - i) + "</p>"));
        // The count is the total over all pages, not the length of this one; the screen compares
        // it with what it has loaded to know whether more can be pulled.
        service.route("GET", "/service/notices/get/v1/" + language + "/" + std::to_string(page),
                      CannedResponse::json({{"status", "1"}, {"count", total}, {"notices", list}}));
    }
    std::shared_ptr<InfoMainViewController> open() {
        auto made = BaseScreenSupport::instantiate("MainStoryboard", "Notices");
        auto container = std::dynamic_pointer_cast<ui::NavigationController>(made);
        auto screen = std::dynamic_pointer_cast<InfoMainViewController>(
            container ? container->topViewController() : nullptr);
        if (!screen)
            return nullptr;
        // Takes the screen out of the container it came in before it is pushed on another
        // navigation controller.
        container->setViewControllers({}, false);
        screen->setTransNavi(true);
        navigation =
            std::make_shared<ui::NavigationController>(std::make_shared<ui::ViewController>());
        window->setRootViewController(navigation);
        navigation->pushViewController(screen, false);
        return screen;
    }
    // The count is of all notices so far, not of one page: after a second page of 20 it is 40.
    bool loaded(InfoMainViewController& screen, std::size_t count) {
        return runUntil([&] { return screen.tableItems().size() == count; });
    }
    std::shared_ptr<InfoTitleCell> titleRow(InfoMainViewController& screen, long section) {
        return std::dynamic_pointer_cast<InfoTitleCell>(
            screen.infoTableView()->cellForRowAtIndexPath(
                ui::IndexPath::indexPathForRow(0, section)));
    }
    void tapTitle(InfoMainViewController& screen, long section) {
        // Laid out first, so that the centre of the cell is where the window will look for it.
        window->layoutIfNeeded();
        auto cell = titleRow(screen, section);
        ASSERT_TRUE(cell);
        window->tap(centreOf(*cell));
    }
    // The height of the open body stays at 0 until its web view has been measured, so a value
    // above 0 marks the end of opening a notice.
    bool measured(InfoMainViewController& screen) {
        return runUntil([&] { return screen.heightSelectedDetailCell() > 0; });
    }
    long shownCount() {
        auto shown = foundation::UserDefaults::standard().objectForKey(
            NoticeDataManager::shownListKey(language));
        // No stored list, or a stored value that is not an array, counts as nothing read.
        return shown && shown->is_array() ? static_cast<long>(shown->size()) : 0;
    }
    bool matches(const std::string& name) {
        window->layoutIfNeeded();
        return testsupport::matchesScreenshot(display::Screenshot::capture(*window, 2),
                                              "news/" + name);
    }

    testsupport::StandInService service;
    std::string language;
    std::shared_ptr<ui::NavigationController> navigation;
};

TEST_F(InfoMainTest, AFirstVisitListsTheNoticesAsNew) {
    servePage(0, 0, 5, 5);
    auto screen = open();
    ASSERT_TRUE(screen);
    ASSERT_TRUE(loaded(*screen, 5));
    window->layoutIfNeeded();
    EXPECT_EQ(screen->infoTableView()->numberOfSections(), 5);
    // All 5 of 5 notices are in, so there is no next page to pull.
    EXPECT_FALSE(screen->pullToRefreshManager()->isPullToRefreshViewVisible());
    // The badge image marks a notice as new; a read one has an empty image.
    EXPECT_FALSE(titleRow(*screen, 0)->badgeImage()->image().empty());
    EXPECT_EQ(titleRow(*screen, 0)->infoTitle()->text(), std::optional<std::string>("Notice 5"));
    EXPECT_EQ(uikittest::stamps().size() > 0, true);
}

TEST_F(InfoMainTest, OpeningANoticeMarksItReadOnceAndItsTitleClosesIt) {
    servePage(0, 0, 5, 5);
    auto screen = open();
    ASSERT_TRUE(loaded(*screen, 5));
    EXPECT_EQ(NoticeDataManager::getNewNoticeNumPlusNum(0), 5);
    tapTitle(*screen, 1);
    EXPECT_EQ(screen->indexSectionSelected(), 1);
    ASSERT_TRUE(measured(*screen));
    // Opening one notice adds one entry to the stored list and takes the number of new notices
    // from 5 to 4.
    EXPECT_EQ(shownCount(), 1);
    EXPECT_EQ(NoticeDataManager::getNewNoticeNumPlusNum(0), 4);
    window->layoutIfNeeded();
    EXPECT_TRUE(titleRow(*screen, 1)->badgeImage()->image().empty());
    // Its title again: closed, the body row back to nothing.
    tapTitle(*screen, 1);
    EXPECT_EQ(screen->indexSectionSelected(), -1);
    // The body row stays in the table when the notice is closed; only its height goes to 0.
    EXPECT_EQ(screen->infoTableView()
                  ->rectForRowAtIndexPath(ui::IndexPath::indexPathForRow(1, 1))
                  .height(),
              0);
    // Opened again: still one entry.
    tapTitle(*screen, 1);
    ASSERT_TRUE(measured(*screen));
    EXPECT_EQ(shownCount(), 1);
}

TEST_F(InfoMainTest, PullingLoadsTheNextPagesUntilTheTotal) {
    // 45 notices make two full pages of 20 and a last one of 5.
    servePage(0, 0, 20, 45);
    servePage(1, 20, 20, 45);
    servePage(2, 40, 5, 45);
    auto screen = open();
    ASSERT_TRUE(loaded(*screen, 20));
    EXPECT_TRUE(screen->pullToRefreshManager()->isPullToRefreshViewVisible());
    // Calls the callback directly in place of a drag at the bottom of the table.
    screen->bottomPullToRefreshTriggered(*screen->pullToRefreshManager());
    ASSERT_TRUE(loaded(*screen, 40));
    EXPECT_TRUE(screen->pullToRefreshManager()->isPullToRefreshViewVisible());
    screen->bottomPullToRefreshTriggered(*screen->pullToRefreshManager());
    ASSERT_TRUE(loaded(*screen, 45));
    // 20 + 20 + 5 reaches the total of 45, so the pull view goes away. Pages count from 0, so the
    // third one is page 2.
    EXPECT_FALSE(screen->pullToRefreshManager()->isPullToRefreshViewVisible());
    EXPECT_EQ(screen->page(), 2u);
    // A new visit starts at the first page again.
    navigation->popViewControllerAnimated(false);
    navigation->pushViewController(screen, false);
    // Back to 20 and not 45: the new visit drops the pages loaded before.
    ASSERT_TRUE(loaded(*screen, 20));
    EXPECT_EQ(screen->page(), 0u);
}

TEST_F(InfoMainTest, AFailureShowsTheLastVisitsNoticesOrNoMessage) {
    service.route("GET", "/service/notices/get/v1/" + language + "/0",
                  CannedResponse::json({{"status", 0}}));
    auto screen = open();
    ASSERT_TRUE(runUntil([&] { return screen->noMessageLabel() != nullptr; }));
    EXPECT_EQ(screen->noMessageLabel()->text(), std::optional<std::string>("No Message"));
    navigation->popViewControllerAnimated(false);
    // Stored under the key where the screen looks for the last visit's notices. The route still
    // fails on the second visit, so "Old" can only come from here.
    foundation::UserDefaults::standard().setObject(Json::array({notice(1, "Old", "<p>x</p>")}),
                                                   InfoMainViewController::kOldNoticesKey);
    navigation->pushViewController(screen, false);
    ASSERT_TRUE(loaded(*screen, 1));
    EXPECT_EQ(screen->tableItems()[0]["title"], "Old");
}

TEST_F(InfoMainTest, APageArrivingWhileABodyIsMeasuredIsShownAfterwards) {
    // The total of 25 leaves a second page to come after these 20.
    servePage(0, 0, 20, 25);
    auto screen = open();
    ASSERT_TRUE(loaded(*screen, 20));
    // Deliberately not followed by measured(), so that the body is still being measured when the
    // page comes in.
    tapTitle(*screen, 0);
    // The next page's answer comes in before the body is measured.
    screen->getServerDataSucceed(Json::array({notice(5, "Notice 5", "<p>5</p>")}));
    // The new notice is held back while the measuring goes on and is added when it ends: 20 first,
    // then 21. The open notice stays open.
    EXPECT_EQ(screen->tableItems().size(), 20u);
    ASSERT_TRUE(measured(*screen));
    EXPECT_EQ(screen->tableItems().size(), 21u);
    EXPECT_EQ(screen->indexSectionSelected(), 0);
}

TEST_F(InfoMainTest, ABodyLinkOpensThePushContentsPageOnlyForItsOwnPrefix) {
    LRVPushDataManager::sharedHelper().setUrlPrefix("https://www.lirvane.com/howto/");
    const NoticeBodyLinks links(NewsPortAdapters::make().bodyLinks);
    EXPECT_TRUE(links.isPushContentsLink("https://www.lirvane.com/howto/a.html"));
    // The prefix has to stand at the start of the address; having it somewhere inside, as in this
    // query, is not enough.
    EXPECT_FALSE(
        links.isPushContentsLink("https://evil.example/?u=https://www.lirvane.com/howto/a.html"));
}

TEST_F(InfoMainTest, TimesAreShownInTheDevicesZone) {
    EXPECT_EQ(InfoTitleCell::displayTime("not a time"), "");
    // Only the length is checked, because the hour shown depends on the zone of the device that
    // runs the test.
    EXPECT_EQ(InfoTitleCell::displayTime("2026-12-01 09:30:00.000").size(), 14u);
}

TEST_F(InfoMainTest, Screenshots) {
    servePage(0, 0, 3, 3);
    auto screen = open();
    ASSERT_TRUE(loaded(*screen, 3));
    tapTitle(*screen, 0);
    ASSERT_TRUE(measured(*screen));
    window->layoutIfNeeded();
    auto body = std::dynamic_pointer_cast<InfoDetailCell>(
        screen->infoTableView()->cellForRowAtIndexPath(ui::IndexPath::indexPathForRow(1, 0)));
    ASSERT_TRUE(body);
    // The height can be known before the page has finished loading, so the picture waits for the
    // web view as well.
    ASSERT_TRUE(runUntil([&] { return !body->webView()->isLoading(); }));
    advance(1);
    EXPECT_TRUE(matches("notices_one_open.png"));
}

TEST_F(InfoMainTest, ScreenshotOfNoMessage) {
    // Here the service fails with an HTTP error and plain text, not with a status of 0 in JSON;
    // the screen shows the same message for both.
    service.route("GET", "/service/notices/get/v1/" + language + "/0",
                  CannedResponse::text("down", "text/plain", 500));
    auto screen = open();
    ASSERT_TRUE(runUntil([&] { return screen->noMessageLabel() != nullptr; }));
    advance(1);
    EXPECT_TRUE(matches("notices_no_message.png"));
}

}  // namespace

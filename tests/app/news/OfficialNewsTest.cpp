// The older official news: its notices, the per-language store that merges pages, and the
// screen against notice pages on the stand-in service.

#include <gtest/gtest.h>

#include "app/account/AccountPorts.h"
#include "app/account/AccountScenes.h"
#include "app/news/NewsPorts.h"
#include "app/news/OfficialNew.h"
#include "app/news/OfficialNewsContentCell.h"
#include "app/news/OfficialNewsContentCellDelegate.h"
#include "app/news/OfficialNewsManager.h"
#include "app/news/OfficialNewsTitleCell.h"
#include "app/news/OfficialNewsViewController.h"
#include "app/service/NoticeDataManager.h"
#include "app/shell/AccountPortAdapters.h"
#include "app/shell/LRVStoryboards.h"
#include "app/shell/NewsPortAdapters.h"
#include "app/uikit/LRVPushDataManager.h"
#include "app/uikit/UikitTestSupport.h"
#include "platform/display/Screenshot.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/KeyedArchive.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/URLRequest.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"
#include "platform/ui/WebView.h"
#include "support/Screenshots.h"
#include "support/StandInService.h"

namespace {

using testsupport::CannedResponse;

// The key is repeated in keyStr and in the body, so key 7 gives "k7" and a body that names notice
// 7. The timestamp is the same for all notices made here, which leaves the sort key as what sets
// them apart in order.
Json officialNotice(int key, const std::string& title) {
    return Json{{"sortKey", key},
                {"title", title},
                {"version", 1},
                {"timestamp", "2026-11-20 08:15:00.000"},
                {"keyStr", "k" + std::to_string(key)},
                {"content", "<p>What is new in notice " + std::to_string(key) + ".</p>"}};
}

// Notices [first, first + count) of `total`, newest (largest key) first.
Json officialPage(int first, int count, int total) {
    Json list = Json::array();
    // The loop also stops at the total, so a page past the end is a valid answer with an empty
    // list. officialPage(20, 5, 25) gives keys 5 down to 1, and officialPage(25, 0, 25) gives
    // none.
    for (int i = first; i < first + count && i < total; ++i)
        list.push_back(officialNotice(total - i, "Notice " + std::to_string(total - i)));
    // The count is the total held by the service, not the length of this page: the first page of
    // 25 says 25 but lists 20.
    return Json{{"status", "1"}, {"count", total}, {"notices", list}};
}

// Runs the store and the screen against canned notice pages in a test window. A test first serves
// pages, then either calls load() to drive the shared store alone or open() to push the screen,
// which fills the same store. Answers arrive later, so the tests pump with runUntil() or advance()
// before they look at rows. The language read in SetUp() is part of both the page address and the
// key of the shown list, so the two must agree.
class OfficialNewsTest : public uikittest::WindowFixture {
  protected:
    void SetUp() override {
        WindowFixture::SetUp();
        uikittest::launchAppearance();
        service.useForAllEndpoints();
        language = foundation::Locale::preferredLanguages().front();
        // open() finds the screen by storyboard name and identifier, so the scenes have to be
        // registered first.
        LRVStoryboards::registerScenes();
        AccountScenes::registerScenes(AccountPortAdapters::make());
    }
    void TearDown() override {
        // The fixture lets go of its screens before the base fixture takes the window down.
        navigation.reset();
        WindowFixture::TearDown();
    }
    std::string pagePath(int page) const {
        return "/service/notices/get/v1/" + language + "/" + std::to_string(page);
    }
    // Tests call this again for the same page to change what the next request for it receives.
    void servePage(int page, const Json& answer) {
        service.route("GET", pagePath(page), CannedResponse::json(answer));
    }
    // Runs one page request through the store; the error when it failed.
    std::optional<foundation::Error> load(int page) {
        bool done = false;
        std::optional<foundation::Error> failure;
        // Both callbacks write to locals of this function by reference, so it must not return
        // before one of them has run. The wait below ensures that and fails the test if no answer
        // comes.
        OfficialNewsManager::sharedManager().loadOfficialNewsWithPage(
            page, [&] { done = true; },
            [&](const foundation::Error& error) {
                failure = error;
                done = true;
            });
        EXPECT_TRUE(runUntil([&] { return done; }));
        // An empty result means success, so ASSERT_FALSE(load(0)) reads as "page 0 was accepted".
        return failure;
    }
    std::shared_ptr<OfficialNewsViewController> open(unsigned long openType = 0) {
        auto screen = std::dynamic_pointer_cast<OfficialNewsViewController>(
            ui::Storyboard::storyboardWithName("MainStoryboard")
                ->instantiateViewControllerWithIdentifier("OfficialNews"));
        if (!screen)
            return nullptr;
        // The type is set before the push, because the screen acts on it once it appears. It
        // counts from one: 3 opens the notice in section 2, and 0 opens none.
        screen->setOpenType(openType);
        navigation =
            std::make_shared<ui::NavigationController>(std::make_shared<ui::ViewController>());
        window->setRootViewController(navigation);
        navigation->pushViewController(screen, false);
        return screen;
    }
    bool listed(OfficialNewsViewController& screen) {
        // The table has no data source until there is a list to show, so its presence tells that
        // rows can be looked up.
        return runUntil([&] { return screen.tableView()->dataSource() != nullptr; });
    }
    std::shared_ptr<OfficialNewsTitleCell> titleRow(OfficialNewsViewController& screen,
                                                    long section) {
        // Cells exist only after a layout pass. Row 0 of a section is the title and row 1 the
        // body. The result is null if there is no title cell at that place.
        window->layoutIfNeeded();
        return std::dynamic_pointer_cast<OfficialNewsTitleCell>(
            screen.tableView()->cellForRowAtIndexPath(ui::IndexPath::indexPathForRow(0, section)));
    }
    // A closed notice keeps its body row at height 0, so a height above 0 is how the tests tell
    // that a notice is open.
    double bodyHeight(OfficialNewsViewController& screen, long section) {
        return screen.tableView()
            ->rectForRowAtIndexPath(ui::IndexPath::indexPathForRow(1, section))
            .height();
    }
    Json shownList() {
        auto shown = foundation::UserDefaults::standard().objectForKey(
            NoticeDataManager::shownListKey(language));
        // Before anything has been marked as shown the key is absent. An empty list stands in for
        // it, so callers can use size() and empty() straight away.
        return shown ? *shown : Json::array();
    }

    testsupport::StandInService service;
    std::string language;
    std::shared_ptr<ui::NavigationController> navigation;
};

TEST_F(OfficialNewsTest, ANoticeReadsItsKeysAndKeepsItsReadMarkInTheArchive) {
    auto notice = OfficialNew::initWithDictionary(officialNotice(7, "Seven"));
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->title(), std::optional<std::string>("Seven"));
    EXPECT_EQ(notice->sortKey(), 7);
    EXPECT_EQ(notice->version(), 1);
    EXPECT_EQ(notice->keyStr(), std::optional<std::string>("k7"));
    EXPECT_TRUE(notice->timestamp().has_value());
    EXPECT_FALSE(notice->readed());
    // The service's dictionary carries no read mark, so one found after unarchiving can only have
    // come from the archive.
    notice->setReaded(true);
    auto path = foundation::Sandbox::tmp() / "official_new.dat";
    ASSERT_TRUE(
        foundation::KeyedArchiver::archiveRootObject(foundation::ArchiveValue(notice), path));
    auto back = foundation::KeyedUnarchiver::unarchiveObjectWithFile(path);
    ASSERT_TRUE(back);
    auto again = back->objectAs<OfficialNew>();
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->readed());
    EXPECT_EQ(again->content(), notice->content());
    EXPECT_EQ(again->timestamp(), notice->timestamp());

    // Bad input: a null body, a time of another form, something that is not a notice.
    auto odd = OfficialNew::initWithDictionary(
        {{"sortKey", "3"}, {"content", nullptr}, {"timestamp", "yesterday"}});
    // A partly bad notice is still made: the text "3" is read as the number 3, and a null body or
    // a time that can't be parsed is left empty. Only a value that is not an object gives no
    // notice at all.
    ASSERT_TRUE(odd);
    EXPECT_EQ(odd->sortKey(), 3);
    EXPECT_FALSE(odd->content());
    EXPECT_FALSE(odd->timestamp());
    EXPECT_FALSE(OfficialNew::initWithDictionary(Json::array()));
}

TEST_F(OfficialNewsTest, PagesMergeBySortKeyKeepingReadMarksAndAddNewOnesAtTheEnd) {
    servePage(0, officialPage(0, 3, 3));
    ASSERT_FALSE(load(0));
    auto& store = OfficialNewsManager::sharedManager();
    ASSERT_EQ(store.officialNews().size(), 3u);
    // The page holds keys 3, 2, 1 in that order, so this marks key 2.
    store.officialNews()[1]->setReaded(true);
    EXPECT_TRUE(store.save());
    EXPECT_TRUE(foundation::FileManager::fileExistsAtPath(store.filePath()));
    EXPECT_NE(store.filePath().filename().string().find("officialnews_" + language),
              std::string::npos);

    // The same page again, now with a newer notice first: held ones are replaced in place
    // and keep their marks, the new one is added at the end.
    Json again = officialPage(0, 4, 4);
    // The answer now lists keys 4, 3, 2, 1, so index 1 is key 3, which the store holds at index 0.
    again["notices"][1]["title"] = "Notice 3, corrected";
    servePage(0, again);
    ASSERT_FALSE(load(0));
    // Four and not seven, because keys 3, 2 and 1 match held notices. The store's order is now 3,
    // 2, 1, 4.
    ASSERT_EQ(store.officialNews().size(), 4u);
    EXPECT_EQ(store.officialNews()[0]->title(), std::optional<std::string>("Notice 3, corrected"));
    // Key 2 came again without a mark, so the merge has to carry the old mark over to the
    // replacement.
    EXPECT_TRUE(store.officialNews()[1]->readed());
    EXPECT_EQ(store.officialNews()[3]->sortKey(), 4);

    // The request carries the service's key.
    auto request = service.lastRequest();
    ASSERT_TRUE(request);
    EXPECT_FALSE(request->headers.at("API-KEY").empty());
}

TEST_F(OfficialNewsTest, AnswersThatAreNotAcceptedAreFailuresAndLeaveTheListAlone) {
    struct Case {
        Json status;
        bool accepted;
    };
    // The status may be text, a number or a boolean. The null row stands for an answer with no
    // status key, which the loop makes by erasing it.
    const Case cases[] = {{"1", true},  {1, true},  {true, true},
                          {"0", false}, {0, false}, {nullptr, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status.dump());
        Json answer = officialPage(0, 2, 2);
        if (c.status.is_null())
            answer.erase("status");
        else
            answer["status"] = c.status;
        servePage(0, answer);
        auto failure = load(0);
        EXPECT_EQ(!failure, c.accepted);
        if (failure) {
            EXPECT_EQ(failure->domain, "Lirvane");
            EXPECT_EQ(failure->code, 400);
        }
    }
    // "notices" not a list: nothing added; entries that are not notices are skipped.
    OfficialNewsManager::sharedManager().officialNews().clear();
    servePage(0, Json{{"status", "1"}, {"notices", "many"}});
    // Acceptance rests on the status alone: a malformed list under status "1" is a success that
    // adds nothing.
    EXPECT_FALSE(load(0));
    servePage(0, Json{{"status", "1"}, {"notices", {1, "x", officialNotice(9, "Nine")}}});
    EXPECT_FALSE(load(0));
    ASSERT_EQ(OfficialNewsManager::sharedManager().officialNews().size(), 1u);
}

TEST_F(OfficialNewsTest, OpeningTheThirdNoticeAtOnceMeasuresItAndThenMarksShownTitles) {
    servePage(0, officialPage(0, 20, 20));
    int badgeUpdates = 0;
    int observer = 0;
    // The address of a local serves as the observer's identity, and the callback writes to another
    // local. Both are why the observer has to be removed before the test ends.
    foundation::NotificationCenter::defaultCenter().addObserver(
        &observer, OfficialNewsViewController::kBadgeUpdateNotification, nullptr,
        [&](const foundation::Notification&) { ++badgeUpdates; });
    auto screen = open(3);
    ASSERT_TRUE(screen);
    // Opening is over only when the load flag has dropped and the read flag is up. Before that,
    // titles that appear are not yet counted as shown.
    ASSERT_TRUE(runUntil([&] { return !screen->openLoadFlg() && screen->readedFlg(); }));
    EXPECT_EQ(screen->nowOpenContentSection(), 2);
    EXPECT_GT(screen->contentCellHeightArray().at(2), 0);
    EXPECT_TRUE(OfficialNewsManager::sharedManager().officialNews()[2]->readed());
    window->layoutIfNeeded();
    // The opened notice's title row sits exactly at the top of the table.
    EXPECT_EQ(screen->tableView()->contentOffset().y,
              screen->tableView()->rectForRowAtIndexPath(ui::IndexPath::indexPathForRow(0, 2)).y());
    EXPECT_TRUE(shownList().empty());
    // Title rows shown from now on are read.
    auto table = screen->tableView();
    // Jumping to the tenth notice puts new title rows on the screen, and these are recorded. Rows
    // that have not been displayed stay out, hence fewer than 20 below.
    table->setContentOffset(
        {0, table->rectForRowAtIndexPath(ui::IndexPath::indexPathForRow(0, 9)).y()});
    window->layoutIfNeeded();
    EXPECT_FALSE(shownList().empty());
    EXPECT_TRUE(shownList().size() < 20);
    EXPECT_GT(badgeUpdates, 0);
    EXPECT_EQ(screen->loadedPage(), 0);
    foundation::NotificationCenter::defaultCenter().removeObserver(&observer);
}

TEST_F(OfficialNewsTest, TouchesOpenAndCloseNoticesAndSeveralStayOpen) {
    servePage(0, officialPage(0, 3, 3));
    auto screen = open();
    ASSERT_TRUE(listed(*screen));
    auto first = titleRow(*screen, 0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->titleLabel()->text(), std::optional<std::string>("Notice 3"));
    window->tap(centreOf(*first));
    // The body gets its height only once its content has been measured, so opening is waited for,
    // while closing below needs just a layout pass.
    ASSERT_TRUE(runUntil([&] { return bodyHeight(*screen, 0) > 0; }));
    EXPECT_TRUE(titleRow(*screen, 0)->opened());
    EXPECT_TRUE(titleRow(*screen, 0)->neoImage()->isHidden());
    window->tap(centreOf(*titleRow(*screen, 1)));
    ASSERT_TRUE(runUntil([&] { return bodyHeight(*screen, 1) > 0; }));
    // Opening the second notice leaves the first one open.
    EXPECT_GT(bodyHeight(*screen, 0), 0);
    // Its title again: closed.
    window->tap(centreOf(*titleRow(*screen, 0)));
    window->layoutIfNeeded();
    EXPECT_EQ(bodyHeight(*screen, 0), 0);
    // -1 means that no section is the current one, although the notice in section 1 was opened and
    // has not been tapped again.
    EXPECT_EQ(screen->nowOpenContentSection(), -1);
    EXPECT_FALSE(titleRow(*screen, 0)->opened());
}

TEST_F(OfficialNewsTest, ScrollingPastTheEndAsksForTheNextPageUntilNothingMoreComes) {
    servePage(0, officialPage(0, 20, 25));
    servePage(1, officialPage(20, 5, 25));
    auto screen = open();
    ASSERT_TRUE(listed(*screen));
    EXPECT_EQ(screen->loadedPage(), 0);
    auto table = screen->tableView();
    window->layoutIfNeeded();
    // Content height less frame height is the last resting offset, and a request needs an offset
    // beyond it, hence the extra 1. With 1,000 high content in a 400 high frame that is 601.
    table->setContentOffset({0, table->contentSize().height - table->frame().height() + 1});
    // Loading starts within the scroll call itself, so no pumping is needed to see the flag.
    EXPECT_TRUE(screen->isLoadding());
    ASSERT_TRUE(runUntil([&] { return !screen->isLoadding(); }));
    EXPECT_EQ(OfficialNewsManager::sharedManager().officialNews().size(), 25u);
    EXPECT_EQ(screen->loadedPage(), 1);
    // Page 1 was short, with 5 of 20, but it did add notices. Only a page that adds none ends the
    // paging, so page 2 is still asked for.
    EXPECT_FALSE(screen->isLimited());
    // Page 2 adds nothing: every page is loaded and the load-more row shrinks to nothing.
    servePage(2, officialPage(25, 0, 25));
    window->layoutIfNeeded();
    table->setContentOffset({0, table->contentSize().height - table->frame().height() + 1});
    ASSERT_TRUE(runUntil([&] { return screen->isLimited(); }));
    window->layoutIfNeeded();
    // Sections 0 to 24 are the 25 notices, and section 25 is the load-more row.
    EXPECT_EQ(table->rectForRowAtIndexPath(ui::IndexPath::indexPathForRow(0, 25)).height(), 0);
}

TEST_F(OfficialNewsTest, OfflineTheStoredListShowsOrTheScreenGoesBack) {
    service.route("GET", pagePath(0), CannedResponse::text("down", "text/plain", 500));
    auto screen = open();
    // With nothing stored, a failure first shows a message over the screen, and the screen goes
    // back only after a delay.
    ASSERT_TRUE(runUntil([&] { return ui::ProgressOverlay::isVisible(); }));
    EXPECT_EQ(navigation->topViewController(), screen);
    advance(1.5);
    EXPECT_NE(navigation->topViewController(), screen);

    servePage(0, officialPage(0, 2, 2));
    // This fills the store, so the same failure now finds a list to fall back on.
    ASSERT_FALSE(load(0));
    service.route("GET", pagePath(0), CannedResponse::text("down", "text/plain", 500));
    auto again = open();
    ASSERT_TRUE(listed(*again));
    // Two notices and the load-more section.
    EXPECT_EQ(again->tableView()->numberOfSections(), 3);
}

TEST_F(OfficialNewsTest, LeavingMarksShownNoticesReadAndSavesThem) {
    servePage(0, officialPage(0, 2, 2));
    auto screen = open();
    ASSERT_TRUE(listed(*screen));
    window->layoutIfNeeded();
    ASSERT_TRUE(tapOn("Back"));
    advance(1);
    EXPECT_EQ(shownList().size(), 2u);
    // Clearing the list in memory makes the next officialNews() read the archive, so the marks
    // checked below are the saved ones.
    OfficialNewsManager::sharedManager().officialNews().clear();
    auto& reread = OfficialNewsManager::sharedManager().officialNews();
    ASSERT_EQ(reread.size(), 2u);
    EXPECT_TRUE(reread[0]->readed());
    EXPECT_TRUE(reread[1]->readed());
}

TEST_F(OfficialNewsTest, ABodyIsStyledAsTheRowsShowIt) {
    // The notice's body goes in as markup, unescaped, so its own tags keep working inside the
    // styled span.
    EXPECT_EQ(OfficialNewsContentCell::setStyleToContent("<b>x</b>"),
              "<body style=\"background-color:transparent\"><span "
              "style=font-size:14px;color:#B2B2B2><b>x</b></span></body>");
}

TEST_F(OfficialNewsTest, BodyLinksOpenThePushContentsPageOnlyForItsPrefix) {
    LRVPushDataManager::sharedHelper().setUrlPrefix("https://www.lirvane.com/howto/");
    std::vector<std::string> opened;
    ui::Application::sharedApplication().setOpenURLHandler([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    OfficialNewsContentCell cell(ui::TableViewCellStyle::Default,
                                 OfficialNewsContentCell::kReuseIdentifier,
                                 NewsPortAdapters::make().bodyLinks);
    struct Receiver : OfficialNewsContentCellDelegate {
        std::vector<std::string> links;
        void tapTipsLink(const std::string& URL) override { links.push_back(URL); }
    };
    auto receiver = std::make_shared<Receiver>();
    cell.setDelegate(receiver);
    // The answer tells whether the row's own web view loads the address. False means that the cell
    // has dealt with the link in another way or stopped it.
    auto decide = [&](const std::string& url, ui::WebViewNavigationType type) {
        net::URLRequest request;
        request.setURL(url);
        return cell.webViewShouldStartLoadWithRequest(*cell.webView(), request, type);
    };
    const auto click = ui::WebViewNavigationType::LinkClicked;
    // A load that is not a click is let through, as the row's own content has to load this way.
    EXPECT_TRUE(decide("about:blank", ui::WebViewNavigationType::Other));
    EXPECT_FALSE(decide("https://www.lirvane.com/howto/a.html?locale=en", click));
    EXPECT_EQ(receiver->links,
              std::vector<std::string>{"https://www.lirvane.com/howto/a.html?locale=en"});
    // The prefix counts only at the start of the address. Here it appears later, in the query, so
    // the link goes to the application's URL handler and the delegate hears nothing.
    EXPECT_FALSE(decide("https://evil.example/?u=https://www.lirvane.com/howto/a.html", click));
    EXPECT_EQ(receiver->links.size(), 1u);
    EXPECT_EQ(opened, std::vector<std::string>{
                          "https://evil.example/?u=https://www.lirvane.com/howto/a.html"});
    // The handler refers to a local list and must be gone before that list is.
    ui::Application::sharedApplication().setOpenURLHandler(nullptr);
}

TEST_F(OfficialNewsTest, Screenshot) {
    servePage(0, officialPage(0, 4, 4));
    auto screen = open(1);
    ASSERT_TRUE(runUntil([&] { return screen->readedFlg() && !screen->openLoadFlg(); }));
    window->layoutIfNeeded();
    auto body = std::dynamic_pointer_cast<OfficialNewsContentCell>(
        screen->tableView()->cellForRowAtIndexPath(ui::IndexPath::indexPathForRow(1, 0)));
    ASSERT_TRUE(body);
    // The body loads on its own time, and a picture taken earlier could miss its text.
    ASSERT_TRUE(runUntil([&] { return !body->webView()->isLoading(); }));
    advance(1);
    window->layoutIfNeeded();
    EXPECT_TRUE(testsupport::matchesScreenshot(display::Screenshot::capture(*window, 2),
                                               "news/official_news_one_open.png"));
}

}  // namespace

// The older other menu: its sections, the notices it lists, its one-tap-at-a-time rule,
// the pages it opens through its host, and its count badge.

#include <gtest/gtest.h>

#include "app/uikit/KVTCustomAlertView.h"

#include "app/account/AccountPorts.h"
#include "app/account/AccountScenes.h"
#include "app/account/NewSettingViewController.h"
#include "app/news/OfficialNewsManager.h"
#include "app/news/OfficialNewsViewController.h"
#include "app/news/OtherMenuBudgeView.h"
#include "app/news/OtherMenuViewCell.h"
#include "app/news/OtherMenuViewController.h"
#include "app/news/OtherMenuViewControllerDelegate.h"
#include "app/service/NoticeDataManager.h"
#include "app/shell/AccountPortAdapters.h"
#include "app/shell/LRVStoryboards.h"
#include "app/uikit/BaseViewController.h"
#include "app/uikit/UikitTestSupport.h"
#include "platform/display/Screenshot.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"
#include "support/Screenshots.h"
#include "support/StandInService.h"

namespace {

using foundation::localizedString;
using testsupport::CannedResponse;

// A host screen that takes the menu's selections (or not).
class MenuHost : public BaseViewController, public OtherMenuViewControllerDelegate {
  public:
    // Can be flipped while the menu is open, to check that the menu asks again at a tap.
    bool answers = true;
    // Selections in the order they came, so a test can compare a whole sequence.
    std::vector<long> types;
    bool answersMenuSelection() const override { return answers; }
    void otherMenuControllerDidSelectMenuWithType(long type) override { types.push_back(type); }
};

Json menuPage(int count) {
    Json list = Json::array();
    // Newest first: a count of 3 gives keys 3, 2, 1. These notices have no version or keyStr, and
    // the menu lists them all the same.
    for (int i = 0; i < count; ++i)
        list.push_back({{"sortKey", count - i},
                        {"title", "Notice " + std::to_string(count - i)},
                        {"timestamp", "2026-11-20 08:15:00.000"},
                        {"content", "<p>Body</p>"}});
    return Json{{"status", "1"}, {"count", count}, {"notices", list}};
}

// Runs the menu inside a navigation stack of a recording host with the menu above it, so a page
// opened from the menu makes the stack three deep. open() serves the notices, pushes the menu and
// waits for the shared store to fill; row() and tapRow() then reach rows by section. What a tap
// causes is read from the host's types, the opened addresses, the stamps and the top of the stack.
class OtherMenuTest : public uikittest::WindowFixture {
  protected:
    void SetUp() override {
        WindowFixture::SetUp();
        uikittest::launchAppearance();
        service.useForAllEndpoints();
        language = foundation::Locale::preferredLanguages().front();
        LRVStoryboards::registerScenes();
        AccountScenes::registerScenes(AccountPortAdapters::make());
        // Pages of other parts of the application the menu opens by name.
        for (const auto& [storyboard, identifier] :
             {std::pair<const char*, const char*>{"MainStoryboard", "GalleryList"},
              {"UserSettingStoryboard", "SettingIncentiveWallpapers"}}) {
            // A scene that is already registered is kept. The blank page fills in only where there
            // is none, so the tests here check that a page was pushed and not what it shows.
            if (!ui::Storyboard::hasScene(storyboard, identifier))
                ui::Storyboard::registerScene(
                    storyboard, identifier, [] { return std::make_shared<BaseViewController>(); });
        }
        ui::Application::sharedApplication().setOpenURLHandler([this](const std::string& url) {
            // Records the address and reports success, so no real browser is started.
            opened.push_back(url);
            return true;
        });
        ui::Application::sharedApplication().setCanOpenURLHandler(
            [](const std::string&) { return false; });
    }
    void TearDown() override {
        // The open handler holds a pointer to this fixture, so it must be removed from the shared
        // application before the fixture is gone.
        ui::Application::sharedApplication().setOpenURLHandler(nullptr);
        ui::Application::sharedApplication().setCanOpenURLHandler(nullptr);
        navigation.reset();
        host.reset();
        WindowFixture::TearDown();
    }
    void serveNotices(int count) {
        service.route("GET", "/service/notices/get/v1/" + language + "/0",
                      CannedResponse::json(menuPage(count)));
    }
    std::shared_ptr<OtherMenuViewController> open(int notices) {
        serveNotices(notices);
        host = std::make_shared<MenuHost>();
        navigation = std::make_shared<ui::NavigationController>(host);
        window->setRootViewController(navigation);
        auto menu = std::dynamic_pointer_cast<OtherMenuViewController>(
            ui::Storyboard::storyboardWithName("MainStoryboard")
                ->instantiateViewControllerWithIdentifier("OtherMenu"));
        if (!menu)
            return nullptr;
        // The delegate is set before the push, so the menu has its host from its first appearance.
        menu->setDelegate(host);
        navigation->pushViewController(menu, false);
        const auto expected = static_cast<std::size_t>(notices);
        // Waits for an exact count in a store that merges by sort key and outlives the screen. A
        // test that opens the menu twice with different notices therefore has to think about what
        // the store already holds.
        EXPECT_TRUE(runUntil([&] {
            return OfficialNewsManager::sharedManager().officialNews().size() == expected;
        }));
        window->layoutIfNeeded();
        return menu;
    }
    std::shared_ptr<OtherMenuViewCell> row(OtherMenuViewController& menu, long section,
                                           long r = 0) {
        auto table = menu.tableView();
        // A row outside the visible part of the table has no cell. It is scrolled to the middle
        // without animation and laid out, so that the lookup and a later tap at its centre both
        // work.
        table->scrollToRowAtIndexPath(ui::IndexPath::indexPathForRow(r, section),
                                      ui::TableViewScrollPosition::Middle, false);
        window->layoutIfNeeded();
        return std::dynamic_pointer_cast<OtherMenuViewCell>(
            table->cellForRowAtIndexPath(ui::IndexPath::indexPathForRow(r, section)));
    }
    void tapRow(OtherMenuViewController& menu, long section, long r = 0) {
        auto cell = row(menu, section, r);
        // A failed ASSERT leaves only this helper, not the test that called it, so the test goes
        // on with its next check.
        ASSERT_TRUE(cell);
        window->tap(centreOf(*cell));
    }

    testsupport::StandInService service;
    std::string language;
    std::shared_ptr<MenuHost> host;
    std::shared_ptr<ui::NavigationController> navigation;
    std::vector<std::string> opened;
};

TEST_F(OtherMenuTest, TheNewsSectionListsAtMostThreeNotices) {
    auto menu = open(2);
    ASSERT_TRUE(menu);
    auto table = menu->tableView();
    // The number of sections does not depend on the notices. Section 2 is the news heading and
    // section 3 holds the notice rows.
    EXPECT_EQ(table->numberOfSections(), 10);
    EXPECT_EQ(table->numberOfRowsInSection(3), 2);
    EXPECT_EQ(row(*menu, 3, 1)->titleLabel()->text(), std::optional<std::string>("Notice 1"));
    navigation->popViewControllerAnimated(false);
    // A store of no notices (the archive too): the five come in the service's order.
    OfficialNewsManager::sharedManager().officialNews().clear();
    // An empty store is read from its archive again, so both have to go. If keys 2 and 1 were
    // still held, the merge would add the new ones after them and the first row would be Notice 2,
    // not Notice 5.
    foundation::FileManager::removeItemAtPath(OfficialNewsManager::sharedManager().filePath());
    auto again = open(5);
    // Five notices are held, but the menu lists the first three.
    EXPECT_EQ(again->tableView()->numberOfRowsInSection(3), 3);
    EXPECT_EQ(row(*again, 3, 0)->titleLabel()->text(), std::optional<std::string>("Notice 5"));
    // The heading shows the unread count of the notices.
    EXPECT_EQ(row(*again, 2)->budgeView()->label()->text(),
              std::optional<std::string>(NoticeDataManager::getNewNotices()));
}

TEST_F(OtherMenuTest, ANoticeRowOpensTheOlderNewsAtThatNoticeAndTheMenuFades) {
    auto menu = open(3);
    tapRow(*menu, 3, 1);
    // The host is told type 4 for a notice row and type 2 for the heading, which is tapped further
    // down.
    EXPECT_EQ(host->types, std::vector<long>{4});
    auto news =
        std::dynamic_pointer_cast<OfficialNewsViewController>(navigation->topViewController());
    ASSERT_TRUE(news);
    // Row 1 is passed on as 2, because the news screen counts notices from one and keeps 0 for
    // opening none. The stamp below uses the same number.
    EXPECT_EQ(news->openType(), 2u);
    auto stamps = uikittest::stamps();
    ASSERT_FALSE(stamps.empty());
    EXPECT_EQ(stamps.back().attributes.value("news_list_number", 0), 2);
    EXPECT_EQ(stamps.back().attributes.value("news_value", ""), "Notice 2");
    advance(0.3);
    // The menu stays in the stack with its view fully transparent, so it has to be made opaque
    // again on return.
    EXPECT_EQ(menu->view()->alpha(), 0);
    // Back on the menu: opaque again.
    advance(1);
    navigation->popViewControllerAnimated(false);
    advance(1);
    EXPECT_EQ(menu->view()->alpha(), 1);
    tapRow(*menu, 2);
    news = std::dynamic_pointer_cast<OfficialNewsViewController>(navigation->topViewController());
    ASSERT_TRUE(news);
    // The heading leads to the same screen, but with no notice opened.
    EXPECT_EQ(news->openType(), 0u);
    EXPECT_EQ(host->types, (std::vector<long>{4, 2}));
}

TEST_F(OtherMenuTest, TwoTapsWithinHalfASecondSelectOneRow) {
    auto menu = open(3);
    auto cell = row(*menu, 7);
    ASSERT_TRUE(cell);
    // The point is worked out once, before the first tap, so both taps hit the same place with no
    // time passing between them.
    const ui::Point where = centreOf(*cell);
    window->tap(where);
    window->tap(where);
    advance(1);
    // One settings page pushed above the host and the menu.
    EXPECT_EQ(navigation->viewControllers().size(), 3u);
    EXPECT_TRUE(
        std::dynamic_pointer_cast<NewSettingViewController>(navigation->topViewController()));
    auto page = std::dynamic_pointer_cast<BaseViewController>(navigation->topViewController());
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->transNavi());
    EXPECT_TRUE(page->hiddenTabBar());
    EXPECT_FALSE(navigation->isNavigationBarHidden());
}

TEST_F(OtherMenuTest, WithoutAnAnsweringHostTheRowsDoNothing) {
    auto menu = open(2);
    host->answers = false;
    // The news heading, a notice, the settings row and the support row.
    for (long section : {2L, 3L, 7L, 8L}) {
        tapRow(*menu, section);
        // A whole second passes between taps, so none of them is dropped for coming within half a
        // second of the one before. The silence must then come from the host's answer.
        advance(1);
    }
    EXPECT_EQ(navigation->topViewController(), menu);
    EXPECT_TRUE(host->types.empty());
    // Brings the banner section into view, because tapOn() looks for the button by its label.
    row(*menu, 1);
    ASSERT_TRUE(tapOn(localizedString("C_OTHERMENU_BANNER_TITLE1")));
    EXPECT_TRUE(host->types.empty());
    // The same button now reports type 1, which shows that it was found and working while the host
    // declined.
    host->answers = true;
    ASSERT_TRUE(tapOn(localizedString("C_OTHERMENU_BANNER_TITLE1")));
    EXPECT_EQ(host->types, std::vector<long>{1});
}

TEST_F(OtherMenuTest, ButtonsOpenTheOfficialPagesSiblingAppsAndWallpapers) {
    auto menu = open(1);
    struct Case {
        long section;
        std::string label;
        std::string code;
        std::string opens;
    };
    // The rows run in order within one menu. The sibling buttons come twice, first with a store
    // address set and then without one, to reach both outcomes.
    const Case cases[] = {
        {4, localizedString("ACTION_SHEET_MENU_FACEBOOK"), "6100", "https://www.facebook.com/"},
        {4, localizedString("ACTION_SHEET_MENU_TWITTER"), "6110", "https://twitter.com/"},
        // A sibling application's store page, where one is set for this computer.
        {6, localizedString("C_OTHERMENU_COLLAGE_TITLE"), "6130", "https://store.example/c"},
        {6, localizedString("C_OTHERMENU_ALBUM_TITLE"), "6120", "https://store.example/a"},
        // Else the sibling applications are said to be unavailable here.
        {6, localizedString("C_OTHERMENU_COLLAGE_TITLE"), "6130", ""},
        {6, localizedString("C_OTHERMENU_ALBUM_TITLE"), "6120", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label + " " + c.opens);
        opened.clear();
        const bool sibling = c.section == 6;
        // Each sibling row writes its own setting again, so an address from an earlier row does
        // not carry over.
        foundation::Config::shared().set(
            c.code == "6130" ? "other.collageStoreURL" : "other.albumStoreURL", c.opens);
        row(*menu, c.section);
        ASSERT_TRUE(tapOn(c.label));
        EXPECT_EQ(uikittest::stamps().back().name, uikittest::eventName(c.code));
        auto alert = KVTCustomAlertView::currentAlertView();
        if (!c.opens.empty()) {
            ASSERT_EQ(opened.size(), 1u);
            // Compares only the start of the address, as the menu may add a path or a query after
            // it.
            EXPECT_EQ(opened[0].rfind(c.opens, 0), 0u) << opened[0];
            EXPECT_FALSE(alert);
            continue;
        }
        // Only the sibling buttons may end in a message. An official page that opened nothing
        // would stop here.
        ASSERT_TRUE(sibling);
        EXPECT_TRUE(opened.empty());
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->message(),
                  std::optional<std::string>(
                      c.label + " is a phone application and is not available on this computer."));
        // The alert has to be gone before the next row, which asks for the current alert and needs
        // the menu free to take a tap.
        alert->dismiss();
        advance(1);
    }
    // The settings are shared by the whole process, so they are cleared for the tests that follow.
    foundation::Config::shared().set("other.collageStoreURL", nullptr);
    foundation::Config::shared().set("other.albumStoreURL", nullptr);
    row(*menu, 5);
    ASSERT_TRUE(tapOn(localizedString("C_OTHERMENU_WALLPAPER_TITLE")));
    advance(1);
    // The gallery's screen, pushed above the host and the menu.
    EXPECT_EQ(navigation->viewControllers().size(), 3u);
    EXPECT_NE(navigation->topViewController(), menu);
    EXPECT_EQ(uikittest::stamps().back().name, uikittest::eventName("6080"));
    // Returns to the same menu, so that the second wallpaper button is tried from where the first
    // one was.
    navigation->popToViewController(menu, false);
    row(*menu, 5);
    ASSERT_TRUE(tapOn(localizedString("C_OTHERMENU_WALLPAPER_ZAVI_TITLE")));
    advance(1);
    EXPECT_EQ(navigation->topViewController()->storyboardIdentifier(),
              "SettingIncentiveWallpapers");
}

TEST_F(OtherMenuTest, TheSupportRowOpensTheSupportMenu) {
    auto menu = open(1);
    tapRow(*menu, 8);
    advance(1);
    EXPECT_EQ(navigation->viewControllers().size(), 3u);
    EXPECT_EQ(uikittest::stamps().back().name, uikittest::eventName("3560"));
}

TEST_F(OtherMenuTest, TheBadgeHidesAtZeroAndGrowsLeftForWideCounts) {
    // Starts at x 100 with width 20, so its right edge is at 120.
    OtherMenuBudgeView badge({100, 10, 20, 22});
    badge.setCountString("0");
    EXPECT_TRUE(badge.isHidden());
    badge.setCountString("7");
    EXPECT_FALSE(badge.isHidden());
    EXPECT_EQ(badge.frame().width(), 20);
    EXPECT_EQ(badge.label()->frame().x(), 0);
    badge.setCountString("1234");
    EXPECT_GT(badge.frame().width(), 20);
    // The right edge stays put while the badge widens, so x moves left: a width of 30 would put it
    // at 90.
    EXPECT_DOUBLE_EQ(badge.frame().maxX(), 120);
    // Wide text shifts the label one to the left inside the badge. The short text set below puts
    // it back at 0 even though the badge keeps its grown width, so the shift follows the text and
    // not the width.
    EXPECT_EQ(badge.label()->frame().x(), -1);
    const double grown = badge.frame().width();
    // A shorter text later keeps the width.
    badge.setCount(5);
    EXPECT_EQ(badge.frame().width(), grown);
    EXPECT_EQ(badge.label()->text(), std::optional<std::string>("5"));
    EXPECT_EQ(badge.label()->frame().x(), 0);
}

TEST_F(OtherMenuTest, Screenshot) {
    // Three notices, none opened: the heading's badge shows 3.
    foundation::UserDefaults::standard().setObject(Json(3), NoticeDataManager::countKey(language));
    auto menu = open(3);
    menu->tableView()->setContentOffset({0, 150});
    advance(1);
    window->layoutIfNeeded();
    EXPECT_TRUE(testsupport::matchesScreenshot(display::Screenshot::capture(*window, 2),
                                               "news/other_menu.png"));
}

}  // namespace

// The other tab's menu: tiles by level, one action per tile, the notices badge, the top
// buttons and the identity change, through the window.

#include <gtest/gtest.h>

#include "SettingsTestSupport.h"
#include "app/account/LRVRomSettingViewController.h"
#include "app/account/SettingSNSViewController.h"
#include "app/account/SettingTileViewCell.h"
#include "app/account/SettingTileViewController.h"
#include "app/points/GalleryListViewController.h"
#include "app/points/LRVRewardItemsViewController.h"
#include "app/points/PointsPorts.h"
#include "app/points/PointsScenes.h"
#include "app/points/SettingIncentiveWallpapersViewController.h"
#include "app/profile/LRVProfileViewController.h"
#include "app/service/NoticeDataManager.h"
#include "app/shell/PointsPortAdapters.h"
#include "app/uikit/BadgeView.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"

namespace {

using foundation::localizedString;
using testsupport::CannedResponse;

// Drives the tile menu inside the test window and checks what a tap leads to: the screen on top,
// the recorded stamps, the badges and the tiles of the current account level. SetUp registers
// blank pages with known titles for some destinations, so a test can tell where it landed by
// reading a title. Account level, notice counts and flags that the first appearance depends on are
// stored before showMenu, which builds a new menu on a new navigation stack and lets it appear.
// The URL handlers sit on the shared application object, so TearDown takes them off again.
class SettingTileTest : public settingstest::SettingsFixture {
  protected:
    void SetUp() override {
        SettingsFixture::SetUp();
        // Screens of other issues, reached by their scenes: stand-ins here.
        standIn("UserSettingStoryboard", "SettingFriend", "Friends stand-in");
        standIn("MainStoryboard", "Notices", "Notices stand-in");
        ui::Storyboard::registerScene("UserSettingStoryboard", "ModelChangeStandIn", [] {
            auto page = std::make_shared<ui::ViewController>();
            page->setTitle(std::string("Model change stand-in"));
            return page;
        });
        // Both segues lead to the same page here, which is enough for tests that never follow
        // them. The model change test registers the help segue again with a page of its own,
        // because it has to tell the two apart.
        for (const char* segue : {"SettingModelChange", "SettingModelChangeHelp"})
            ui::Storyboard::registerSegue("UserSettingStoryboard", "SettingTile", segue,
                                          "ModelChangeStandIn", ui::SegueKind::Push);
        ui::Application::sharedApplication().setOpenURLHandler(
            [](const std::string&) { return true; });
        // Answering false makes a sibling application look not installed, which the collage tile's
        // test relies on to reach the "not available" alert.
        ui::Application::sharedApplication().setCanOpenURLHandler(
            [](const std::string&) { return false; });
    }
    void TearDown() override {
        // The handlers live on the shared application object and would otherwise still answer in
        // the tests that run next.
        ui::Application::sharedApplication().setOpenURLHandler(nullptr);
        ui::Application::sharedApplication().setCanOpenURLHandler(nullptr);
        SettingsFixture::TearDown();
    }
    // The title pointer is captured as it is and read when the scene is built, so it must outlive
    // the registration; string literals do. The page comes wrapped in a navigation controller of
    // its own.
    static void standIn(const char* storyboard, const char* identifier, const char* title) {
        ui::Storyboard::registerScene(storyboard, identifier, [title] {
            auto page = std::make_shared<ui::ViewController>();
            page->setTitle(std::string(title));
            return std::make_shared<ui::NavigationController>(page);
        });
    }
    // The menu as the root of the window's navigation stack.
    std::shared_ptr<SettingTileViewController> showMenu() {
        auto menu = std::dynamic_pointer_cast<SettingTileViewController>(
            BaseScreenSupport::instantiate("UserSettingStoryboard", "SettingTile"));
        navigation = std::make_shared<ui::NavigationController>(menu);
        window->setRootViewController(navigation);
        // Lets the appearance work run, then lays the window out so that tapOn has tiles with real
        // positions to hit. A test that comes back to the menu repeats these two steps before
        // tapping a tile.
        advance(1);
        window->layoutIfNeeded();
        return menu;
    }
    static void storeNotices(long total, long opened) {
        // Both keys are built for the first preferred language, so the counts belong to that
        // language alone.
        const std::string language = foundation::Locale::preferredLanguages().front();
        auto& defaults = foundation::UserDefaults::standard();
        defaults.setInteger(total, NoticeDataManager::countKey(language));
        // Opened notices are stored as a list with one entry per notice, and its length is what
        // matters: storeNotices(5, 2) stores the total 5 and the list [1, 1], which leaves 3
        // unread. A negative count would become a huge size in the cast.
        defaults.setObject(Json(std::vector<int>(static_cast<std::size_t>(opened), 1)),
                           NoticeDataManager::shownListKey(language));
    }
    // Gives null when the table has no cell for the row or the cell is of another class, so
    // callers check the result before using it.
    std::shared_ptr<SettingTileViewCell> row(SettingTileViewController& menu, long r) {
        return std::dynamic_pointer_cast<SettingTileViewCell>(
            menu.menuTable()->cellForRowAtIndexPath(ui::IndexPath::indexPathForRow(r, 0)));
    }
};

TEST_F(SettingTileTest, MembersSeeSevenTilesAndDeviceOnlyUsersFive) {
    // Device-only comes first because signing in lasts for the rest of the test; the other order
    // would show the member's menu twice.
    for (bool member : {false, true}) {
        SCOPED_TRACE(member);
        if (member)
            signInMember(Json::object());
        auto menu = showMenu();
        const std::size_t tiles = member ? 7 : 5;
        EXPECT_EQ(menu->menuTitles().size(), tiles);
        EXPECT_EQ(menu->menuImages().size(), tiles);
        // Titles, images and selectors are parallel lists, so a tile added to one of them must be
        // added to the others too.
        EXPECT_EQ(menu->menuSelectors().size(), tiles);
        EXPECT_EQ(menu->menuTable()->numberOfRowsInSection(0), member ? 3 : 2);
        auto last = row(*menu, member ? 2 : 1);
        ASSERT_TRUE(last);
        // Tiles fill the rows three at a time: 7 tiles make 3 + 3 + 1, so the last of three rows
        // shows one, and 5 make 3 + 2, so the last of two rows shows two. The slots left over must
        // be hidden, not merely empty.
        const int shown = member ? 1 : 2;
        for (int slot = 0; slot < SettingTileViewCell::kSlots; ++slot)
            EXPECT_EQ(last->buttonViews()[slot]->isHidden(), slot >= shown) << slot;
        EXPECT_EQ(menu->accountLabel()->text(),
                  localizedString(member ? "ETC_ACCOUNT_TITLE" : "ROM_ETC_BUTTON_TITLE_PROFILE"));
        EXPECT_EQ(menu->accountImage()->frame().width(), member ? 50 : 107);
    }
    // The recorder is not cleared between the two passes, so this is one stamp for each menu
    // shown.
    EXPECT_EQ(stampsOf("204").size(), 2u);
}

TEST_F(SettingTileTest, AReusedCellSendsOnlyItsTilesActionOnce) {
    auto menu = showMenu();
    // Reloading hands the same cells out again. If a button kept its earlier action and gained
    // another with each reload, the single tap below would record several stamps.
    for (int reload = 0; reload < 3; ++reload)
        menu->menuTable()->reloadData();
    window->layoutIfNeeded();
    ASSERT_TRUE(tapOn(localizedString("ETC_OFFICIAL_NEWS")));
    advance(1);
    EXPECT_EQ(stampsOf("2590").size(), 1u);
    EXPECT_EQ(top()->title(), std::optional<std::string>("Notices stand-in"));
    navigation->popToRootViewControllerAnimated(false);
    advance(1);
    window->layoutIfNeeded();
    // The list of opened URLs belongs to the shared application, so the test compares its length
    // before and after the tap and does not expect it to be empty.
    const auto openedBefore = ui::Application::sharedApplication().openedURLs().size();
    ASSERT_TRUE(tapOn(localizedString("ETC_COLLAGE")));
    EXPECT_EQ(stampsOf("2600").size(), 1u);
    // Still one from the first tap: the collage tile did not also send the news tile's action.
    EXPECT_EQ(stampsOf("2590").size(), 1u);
    // The sibling application is not installed and no store page is set for it: it is
    // said to be unavailable here, and nothing is handed to the desktop.
    EXPECT_EQ(ui::Application::sharedApplication().openedURLs().size(), openedBefore);
    EXPECT_EQ(alertMessage(),
              "Lirvane Collage is a phone application and is not available on this computer.");
}

TEST_F(SettingTileTest, TheNewsBadgeShowsOnlyAboveZero) {
    storeNotices(0, 0);
    auto menu = showMenu();
    // With nothing unread the badge is not even created. Once it exists it is kept, and a later
    // zero hides it, as the last check shows.
    EXPECT_FALSE(menu->newsBadge());
    storeNotices(5, 2);
    // The counts changed behind the menu's back, so the badge has to be told to read them again.
    menu->refreshNewsBadge();
    ASSERT_TRUE(menu->newsBadge());
    EXPECT_EQ(menu->newsBadge()->badgeCount(), 3);
    EXPECT_EQ(menu->newsBadge()->frame(), (ui::Rect{65, 114, 22, 22}));
    EXPECT_FALSE(menu->newsBadge()->isHidden());
    storeNotices(5, 5);
    menu->refreshNewsBadge();
    EXPECT_TRUE(menu->newsBadge()->isHidden());
}

TEST_F(SettingTileTest, TheNewWallpapersTheTabCountsHaveTheirOwnBadgeAndWayToTheGallery) {
    // The tab's badge adds the wallpapers unlocked since the gallery was last shown to the
    // unread notices: each part shows on the menu, and the gallery clears its part.
    PointsScenes::registerScenes(PointsPortAdapters::make());
    // Sign-in and both counts are in place before the menu appears, since nothing here refreshes
    // the badges by hand.
    signInMember(Json::object());
    storeNotices(5, 2);
    foundation::UserDefaults::standard().setInteger(2, "badge_num");
    auto menu = showMenu();
    ASSERT_TRUE(menu->newsBadge());
    EXPECT_EQ(menu->newsBadge()->badgeCount(), 3);
    ASSERT_TRUE(menu->wallpaperBadge());
    EXPECT_EQ(menu->wallpaperBadge()->badgeCount(), 2);
    EXPECT_FALSE(menu->wallpaperBadge()->isHidden());
    ASSERT_TRUE(tapOn(localizedString("ETC_OFFICIAL_STANDBY_SCREEN")));
    advance(1);
    EXPECT_TRUE(std::dynamic_pointer_cast<GalleryListViewController>(top()));
    EXPECT_EQ(stampsOf("2690").size(), 1u);
    // Showing the gallery is what resets the stored number; the menu's badge follows when the menu
    // appears again.
    EXPECT_EQ(foundation::UserDefaults::standard().integerForKey("badge_num"), 0);
    navigation->popToRootViewControllerAnimated(false);
    advance(1);
    EXPECT_TRUE(menu->wallpaperBadge()->isHidden());
    // The unread notices are counted apart from the wallpapers, so 5 - 2 = 3 survives the visit to
    // the gallery.
    EXPECT_EQ(menu->newsBadge()->badgeCount(), 3);
}

TEST_F(SettingTileTest, TopButtonsByLevel) {
    auto menu = showMenu();
    // Device-only: the read-only settings without a stamp; sign-up from the account button.
    ASSERT_TRUE(tapOn(localizedString("SETTINGSNS_SETTING_TITLE")));
    advance(1);
    EXPECT_TRUE(std::dynamic_pointer_cast<LRVRomSettingViewController>(top()));
    // The same button stamps 2570 for a member, so its absence here shows that the level was
    // looked at before stamping.
    EXPECT_TRUE(stampsOf("2570").empty());
    navigation->popToRootViewControllerAnimated(false);
    advance(1);
    ASSERT_TRUE(tapOn(localizedString("ROM_ETC_BUTTON_TITLE_PROFILE")));
    advance(1);
    // Stops the test if no sign-up flow was opened, because the next line dereferences it.
    ASSERT_TRUE(shownFlow());
    EXPECT_EQ(shownFlow()->previousViewType(), 14);
    EXPECT_TRUE(stampsOf("2580").empty());
}

TEST_F(SettingTileTest, FindFriendsIsPushedAndStamped) {
    showMenu();
    ASSERT_TRUE(tapOn(localizedString("SETTING_FRIEND_TITLE")));
    advance(1);
    EXPECT_EQ(top()->title(), std::optional<std::string>("Friends stand-in"));
    EXPECT_EQ(stampsOf("2560").size(), 1u);
}

TEST_F(SettingTileTest, AMembersTopButtonsOpenTheSettingsMenuAndTheOwnProfile) {
    signInMember(Json::object());
    auto menu = showMenu();
    ASSERT_TRUE(tapOn(localizedString("SETTINGSNS_SETTING_TITLE")));
    advance(1);
    EXPECT_TRUE(std::dynamic_pointer_cast<SettingSNSViewController>(top()));
    EXPECT_EQ(stampsOf("2570").size(), 1u);
    navigation->popToRootViewControllerAnimated(false);
    advance(1);
    // Calls the action directly with no sender, so the test does not depend on what the account
    // button reads for a member.
    menu->tapAccount(nullptr);
    advance(1);
    EXPECT_TRUE(std::dynamic_pointer_cast<LRVProfileViewController>(top()));
    EXPECT_EQ(stampsOf("2580").size(), 1u);
}

TEST_F(SettingTileTest, UsingPointsClosesTheOffersAndOpensThePopularTab) {
    signInMember(Json::object());
    PointsScenes::registerScenes(PointsPortAdapters::make());
    auto menu = std::dynamic_pointer_cast<SettingTileViewController>(
        BaseScreenSupport::instantiate("UserSettingStoryboard", "SettingTile"));
    // Using points switches tabs, so this test needs a tab bar in place of showMenu's plain stack.
    // The menu is in tab 0, and an empty second tab gives index 1 something to select.
    auto tabs = std::make_shared<ui::TabBarController>();
    tabs->setViewControllers(
        {std::make_shared<ui::NavigationController>(menu),
         std::make_shared<ui::NavigationController>(std::make_shared<ui::ViewController>())},
        false);
    window->setRootViewController(tabs);
    advance(1);
    window->layoutIfNeeded();
    ASSERT_TRUE(tapOn(localizedString("OTHER_MENU_TITLE_REWARD_POINTGET")));
    advance(1);
    EXPECT_EQ(stampsOf("402000").size(), 1u);
    // The offers are presented over the tab bar controller in a navigation controller of their
    // own, not pushed on the menu's stack.
    auto shown =
        std::dynamic_pointer_cast<ui::NavigationController>(tabs->presentedViewController());
    ASSERT_TRUE(shown);
    auto offers =
        std::dynamic_pointer_cast<LRVRewardItemsViewController>(shown->viewControllers().front());
    ASSERT_TRUE(offers);
    // The menu must have set this handler on the offers, since it is the link from the button
    // inside them back to the tabs.
    ASSERT_TRUE(offers->rewardItemPointUseHandler());

    offers->rewardPointViewDidTapPointUseButton();
    advance(1);
    // Both halves matter: the offers have to be gone and the popular tab selected, or the member
    // would still be looking at the offers.
    EXPECT_FALSE(tabs->presentedViewController());
    EXPECT_EQ(tabs->selectedIndex(), 1);
}

TEST_F(SettingTileTest, ModelChangeChecksTheAddressFirst) {
    signInMember(Json::object());
    // The model change screens belong to another page: one stand-in per segue.
    ui::Storyboard::registerScene("UserSettingStoryboard", "ModelChangeHelpStandIn", [] {
        auto page = std::make_shared<ui::ViewController>();
        page->setTitle(std::string("Help stand-in"));
        return page;
    });
    // Replaces the target given in SetUp, so that the page's title shows which of the two segues
    // was followed.
    ui::Storyboard::registerSegue("UserSettingStoryboard", "SettingTile", "SettingModelChangeHelp",
                                  "ModelChangeHelpStandIn", ui::SegueKind::Push);
    // An account without an address goes straight to the model change, while one that has an
    // address is sent to the help page.
    const std::pair<const char*, const char*> cases[] = {{"", "Model change stand-in"},
                                                         {"alice@example.com", "Help stand-in"}};
    for (const auto& [address, opened] : cases) {
        SCOPED_TRACE(address);
        // The service answers with an enciphered JSON text, not plain fields, so the address is
        // packed the same way here, for example {"username":""} in the first case.
        const std::string verify = testsupport::StandInAccounts::encipher(
            Json{{"username", address}}.dump(), accounttest::kEmergencyToken);
        service->route("POST",
                       testsupport::StandInAccounts::prefix() + "/verifyEmails/getStatus/v1",
                       CannedResponse::json(Json{{"status", 1}, {"verify", verify}}));
        auto menu = showMenu();
        // Cleared in each pass after the menu has appeared, so the stamp expected below can come
        // only from this tap.
        kits::KitRecorder::shared().clear();
        ASSERT_TRUE(tapOn(localizedString("SNS_MODEL_CHANGE_TITLE")));
        EXPECT_EQ(stampsOf("230000").size(), 1u);
        // The screen opens only after the address check has been answered, so the test waits for
        // the top to change and cannot expect it right after the tap.
        ASSERT_TRUE(waitFor([&] { return top() != menu; }));
        EXPECT_EQ(top()->title(), std::optional<std::string>(opened));
        EXPECT_EQ(overlayState(), "hidden");
    }
}

TEST_F(SettingTileTest, ForcedFriendSearchOpensAtOnceWithoutStampOrBadge) {
    storeNotices(4, 0);
    // The flag is read when the menu appears, so it must be set before showMenu.
    foundation::UserDefaults::standard().setBool(true,
                                                 SettingTileViewController::kForceFriendSearchKey);
    auto menu = showMenu();
    EXPECT_EQ(top()->title(), std::optional<std::string>("Friends stand-in"));
    EXPECT_TRUE(stampsOf("2560").empty());
    // Four unread notices would normally give a badge; the forced search leaves before it is made.
    EXPECT_FALSE(menu->newsBadge());
}

TEST_F(SettingTileTest, BecomingDeviceOnlyBringsTheMenuBack) {
    signInMember(Json::object());
    auto menu = showMenu();
    ASSERT_TRUE(tapOn(localizedString("SETTINGSNS_SETTING_TITLE")));
    advance(1);
    // Makes sure the settings really cover the menu, otherwise the return checked below would
    // prove nothing.
    ASSERT_NE(top(), menu);
    ASSERT_TRUE(LRVAccountManager::setLevelToROMForced());
    advance(1);
    // The same menu object comes back with its tiles rebuilt for the new level, from seven down to
    // five.
    EXPECT_EQ(top(), menu);
    EXPECT_EQ(menu->menuTitles().size(), 5u);
    EXPECT_EQ(menu->accountLabel()->text(), localizedString("ROM_ETC_BUTTON_TITLE_PROFILE"));
}

TEST_F(SettingTileTest, SigningUpWhileTheMenuIsShownAddsTheMembersTilesOnce) {
    auto menu = showMenu();
    ASSERT_EQ(menu->menuTitles().size(), 5u);
    signInMember(Json::object());
    advance(1);
    // Seven in total, not the five old tiles with seven more behind them: the lists are built anew
    // when the level changes. Selectors must keep step with the titles, or a tile would send
    // another tile's action.
    EXPECT_EQ(menu->menuTitles().size(), 7u);
    EXPECT_EQ(menu->menuSelectors().size(), 7u);
    EXPECT_EQ(menu->menuTable()->numberOfRowsInSection(0), 3);
}

TEST_F(SettingTileTest, AHandedOverWallpaperGroupOpensOnceAtTheNextAppearance) {
    signInMember(Json::object());
    auto menu = showMenu();
    menu->setWgIdentifier(2);
    // Stands for the next appearance, which is when the identifier is acted on; setting it opens
    // nothing by itself.
    menu->viewWillAppear(false);
    advance(1);
    auto group = std::dynamic_pointer_cast<SettingIncentiveWallpapersViewController>(top());
    ASSERT_TRUE(group);
    // Emptied once used, so coming back from the group does not open it again.
    EXPECT_FALSE(menu->wgIdentifier());
}

}  // namespace

namespace {

TEST_F(SettingTileTest, Screenshots) {
    // Leaves 5 - 2 = 3 unread, so the badge is part of the pictures. The device-only picture is
    // taken first, because the sign-in stays in force afterwards.
    storeNotices(5, 2);
    showMenu();
    EXPECT_TRUE(matches("other_tab_device_only.png"));
    signInMember(Json::object());
    showMenu();
    EXPECT_TRUE(matches("other_tab_member.png"));
}

}  // namespace

// The service publishes notices; the other tab counts them and opening one lowers the
// count; a member starts the move to a new phone. Against the local service, through
// touches.

#include <fstream>

#include <gtest/gtest.h>

#include "JourneyFixture.h"
#include "app/account/AccountPorts.h"
#include "app/account/AccountScenes.h"
#include "app/account/SettingModelChangeViewController.h"
#include "app/account/SettingTileViewController.h"
#include "app/news/InfoMainViewController.h"
#include "app/news/InfoTitleCell.h"
#include "app/service/LRVAccountManager.h"
#include "app/service/LRVUserAccount.h"
#include "app/service/NoticeDataManager.h"
#include "app/service/NoticeDataManagerDelegate.h"
#include "app/shell/AccountPortAdapters.h"
#include "app/shell/LRVMainTabBarController.h"
#include "app/shell/LRVMainTabView.h"
#include "app/shell/LRVStoryboards.h"
#include "app/uikit/BadgeView.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"

namespace {

// Checks two journeys from the settings menu: reading a service notice, and asking for a
// confirmation mail before a model change. In the first, a notices file is written for the
// service, this receiver catches the unread count from the manager, and the same count is then
// followed through the menu's badge and the tab bar's badge. In the second, the mail address is
// typed on the model change screen and the outcome is read from the navigation stack, the user
// defaults and the service's mails table. In both, the scenes are registered before a storyboard
// is asked for a screen.
class CountReceiver : public NoticeDataManagerDelegate {
  public:
    // Stays empty until one of the two callbacks has run, which is how the test tells no answer
    // yet from a count of zero.
    std::optional<long> count;
    // A failure also fills the count, so the wait ends at once and the comparison with 2 fails
    // showing -1 instead of running out of time.
    void getServerDataFailed() override { count = -1; }
    void getCountNewSucceed(long unread) override { count = unread; }
};

class NoticesJourneyTest : public localservicetest::JourneyFixture {};

TEST_F(NoticesJourneyTest, TwoNoticesAreCountedAndOpeningOneLowersTheCount) {
    // The notices are filed under a language, so the key is taken from the device's first
    // preference instead of being fixed to one language.
    const std::string language = foundation::Locale::preferredLanguages().front();
    // The stream is a temporary: it is closed at the end of this statement, so the whole text is
    // in the file before anything below asks for the notices.
    std::ofstream(directory_ / "notices.json") << Json{
        {language,
         {{{"sortKey", 12},
           {"title", "Summer filters"},
           {"timestamp", "2026-07-01 10:00:00.000"},
           {"content", "<p>Three new looks.</p>"}},
          {{"sortKey", 11},
           {"title", "Welcome"},
           {"timestamp", "2026-06-01 10:00:00.000"},
           {"content", "<p>Hello.</p>"}}}}}.dump();
    LRVStoryboards::registerScenes();
    AccountScenes::registerScenes(AccountPortAdapters::make());

    // What the tab bar asks for at each appearance.
    auto manager = NoticeDataManager::make();
    auto receiver = std::make_shared<CountReceiver>();
    manager->setDelegate(receiver);
    manager->getCountNew();
    ASSERT_TRUE(runUntil([&] { return receiver->count.has_value(); }));
    EXPECT_EQ(*receiver->count, 2);

    auto menu = std::dynamic_pointer_cast<SettingTileViewController>(
        ui::Storyboard::storyboardWithName("UserSettingStoryboard")
            ->instantiateViewControllerWithIdentifier("SettingTile"));
    auto navigation = std::make_shared<ui::NavigationController>(menu);
    // The menu as the last tab of the main tab bar, whose "other" badge counts the notices.
    auto tabBar = std::dynamic_pointer_cast<LRVMainTabBarController>(
        ui::Storyboard::storyboardWithName(LRVStoryboards::kMainStoryboard)
            ->instantiateViewControllerWithIdentifier(
                LRVMainTabBarController::kStoryboardIdentifier));
    ASSERT_TRUE(tabBar);
    // The menu is appended to the tabs the storyboard made, and the whole list is set again, so
    // the existing tabs keep their places.
    auto tabs = tabBar->viewControllers();
    tabs.push_back(navigation);
    tabBar->setViewControllers(tabs, false);
    window->setRootViewController(tabBar);
    // Index 3 is the appended menu, which follows the three tabs at 0, 1 and 2.
    tabBar->setSelectedIndex(3);
    advance(1);
    ASSERT_TRUE(menu->newsBadge());
    EXPECT_EQ(menu->newsBadge()->badgeCount(), 2);
    // The tab bar's badge is polled, while the menu's badge above is read directly after one step
    // of time.
    ASSERT_TRUE(runUntil([&] { return tabBar->tabView()->etcBadge()->badgeCount() == 2; }));

    // Layout is brought up to date first, because the tap goes to the centre of the tile's frame.
    window->layoutIfNeeded();
    // The tile (the tab bar has a news tab of the same name).
    auto tile =
        menu->view()->viewWithAccessibilityLabel(foundation::localizedString("ETC_OFFICIAL_NEWS"));
    ASSERT_TRUE(tile);
    window->tap(centreOf(*tile));
    advance(1);
    auto notices =
        std::dynamic_pointer_cast<InfoMainViewController>(navigation->topViewController());
    ASSERT_TRUE(notices);
    ASSERT_TRUE(runUntil([&] { return notices->tableItems().size() == 2; }));
    window->layoutIfNeeded();
    auto first =
        notices->infoTableView()->cellForRowAtIndexPath(ui::IndexPath::indexPathForRow(0, 0));
    ASSERT_TRUE(first);
    window->tap(centreOf(*first));
    // A height above zero for the selected detail cell is taken as the sign that the notice has
    // opened; closing earlier could leave it uncounted as read.
    ASSERT_TRUE(runUntil([&] { return notices->heightSelectedDetailCell() > 0; }));
    // The close handler is called directly, without a sender, and must bring the menu back to the
    // top of the stack.
    notices->tapCloseBtn(nullptr);
    advance(1);
    ASSERT_EQ(navigation->topViewController(), menu);
    // One of two notices was opened, so 2 - 1 = 1 must show in three places: this badge, the
    // manager's own number with 0 added, and the tab bar's badge.
    EXPECT_EQ(menu->newsBadge()->badgeCount(), 1);
    EXPECT_EQ(NoticeDataManager::getNewNoticeNumPlusNum(0), 1);
    EXPECT_EQ(tabBar->tabView()->etcBadge()->badgeCount(), 1);
}

TEST_F(NoticesJourneyTest, AMemberWithoutAVerifiedAddressStartsAModelChange) {
    ASSERT_NO_FATAL_FAILURE(signUp("Alice"));
    const auto alice = LRVAccountManager::currentAccount().SNSIdentifier().value_or(0);
    LRVStoryboards::registerScenes();
    AccountScenes::registerScenes(AccountPortAdapters::make());
    // The confirmation-sent screen belongs to the mail screens; a stand-in when they are
    // not there.
    if (!ui::Storyboard::hasScene("SettingAccountStoryboard", "SendConfirmMail"))
        ui::Storyboard::registerScene("SettingAccountStoryboard", "SendConfirmMail", [] {
            // A plain titled page is enough here: the test counts it on the stack and reads
            // nothing from it.
            auto page = std::make_shared<ui::ViewController>();
            page->setTitle(std::string("Confirmation sent"));
            return page;
        });

    auto menu = std::dynamic_pointer_cast<SettingTileViewController>(
        ui::Storyboard::storyboardWithName("UserSettingStoryboard")
            ->instantiateViewControllerWithIdentifier("SettingTile"));
    auto navigation = std::make_shared<ui::NavigationController>(menu);
    window->setRootViewController(navigation);
    advance(1);
    window->layoutIfNeeded();
    ASSERT_TRUE(tapOn(foundation::localizedString("SNS_MODEL_CHANGE_TITLE")));
    // The top screen is recognised by its type, so the wait does not depend on how long the push
    // takes.
    ASSERT_TRUE(runUntil([&] {
        return std::dynamic_pointer_cast<SettingModelChangeViewController>(
                   navigation->topViewController()) != nullptr;
    }));
    advance(1);
    ASSERT_TRUE(tapOn("E-mail address"));
    // The tap before this gives the field the focus, and the assertion shows that the text was
    // taken. The sign typed is the full-width ＠, not the plain @.
    ASSERT_TRUE(ui::Keyboard::shared().insertText("alice＠example.com"));
    ASSERT_TRUE(tapOn(foundation::localizedString("MAIL_REGISTER_COMPLETE_BUTTON")));
    // This wait would also end if the screen were merely popped, which leaves one entry; the count
    // of three below tells the two outcomes apart.
    ASSERT_TRUE(runUntil([&] {
        return !std::dynamic_pointer_cast<SettingModelChangeViewController>(
            navigation->topViewController());
    }));
    advance(1);
    // The confirmation-sent screen, above the menu and the model change.
    EXPECT_EQ(navigation->viewControllers().size(), 3u);
    // The flow must leave this mark in the user defaults, which outlives the model change screen.
    EXPECT_TRUE(foundation::UserDefaults::standard().boolForKey("FROM_MODEL_CHANGE"));
    // The service wrote the confirmation mail to the address, with the full-width sign
    // made plain.
    EXPECT_EQ(world->service->world().db().integer(
                  "SELECT COUNT(*) FROM mails WHERE member_id = ? AND address = ? AND purpose = ?",
                  {alice, std::string("alice@example.com"), std::string("register")}),
              1);
}

}  // namespace

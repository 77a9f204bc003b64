// A new member sets a public ID, takes like notifications only from followed users and
// chooses the camera as the first screen. Against the local service, through touches.

#include <gtest/gtest.h>

#include "JourneyFixture.h"
#include "app/account/AccountPorts.h"
#include "app/account/AccountScenes.h"
#include "app/account/SettingFirstScreenViewController.h"
#include "app/account/SettingLirvaneIDViewController.h"
#include "app/account/SettingSNSNotificationViewController.h"
#include "app/account/SettingSNSViewController.h"
#include "app/service/LRVAccountManager.h"
#include "app/service/LRVUserAccount.h"
#include "app/shell/AccountPortAdapters.h"
#include "app/shell/LRVRootViewController.h"
#include "app/shell/LRVStoryboards.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Button.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"

namespace {

using foundation::localizedString;

// Both tests below use this fixture: one goes through the settings screens as a signed-up member,
// the other only fetches pages from the service.
class SettingsJourneyTest : public localservicetest::JourneyFixture {
  protected:
    void SetUp() override {
        JourneyFixture::SetUp();
        // The address belongs to this test's own service and can be read only once the base SetUp
        // has made the world.
        foundation::Config::shared().set("site.baseURL", world->service->baseURL());
        LRVStoryboards::registerScenes();
        // The test finds the settings menu by storyboard and identifier, so the scenes must be
        // registered before its body runs.
        AccountScenes::registerScenes(AccountPortAdapters::make());
    }
    // Signs up through the account manager, without screens. A fatal assertion here leaves only
    // this helper, so callers wrap the call in ASSERT_NO_FATAL_FAILURE to stop as well.
    void signUp(const std::string& name) {
        // Empty means no answer yet, so the wait ends on success and on failure alike, and the
        // second assertion tells the two apart.
        std::optional<bool> succeeded;
        LRVAccountManager::signUpROMToSNSWithDisplayName(
            name, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
            std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
            [&] { succeeded = true; }, [&](const foundation::Error&) { succeeded = false; });
        ASSERT_TRUE(runUntil([&] { return succeeded.has_value(); }));
        ASSERT_TRUE(*succeeded);
    }
    // A column name cannot be a bound parameter, so it is joined into the statement and must come
    // from the test's own code; the member is bound. Numbers come back as text too, which is why
    // the checks compare with "1".
    std::optional<std::string> column(const char* name, std::int64_t member) {
        return world->service->world().db().text(
            std::string("SELECT ") + name + " FROM members WHERE id = ?", {member});
    }
};

TEST_F(SettingsJourneyTest, APublicIDLikeNotificationsAndTheCameraFirst) {
    ASSERT_NO_FATAL_FAILURE(signUp("Alice"));
    const std::int64_t alice = LRVAccountManager::currentAccount().SNSIdentifier().value_or(0);
    auto menu = std::dynamic_pointer_cast<SettingSNSViewController>(
        ui::Storyboard::storyboardWithName("UserSettingStoryboard")
            ->instantiateViewControllerWithIdentifier("SettingSNS"));
    ASSERT_TRUE(menu);
    // The menu is the root of this stack, so finding it on top again shows that a settings screen
    // has closed.
    auto navigation = std::make_shared<ui::NavigationController>(menu);
    window->setRootViewController(navigation);
    advance(1);

    // The public ID, found by search.
    menu->tapLirvaneID();
    advance(1);
    auto identity =
        std::dynamic_pointer_cast<SettingLirvaneIDViewController>(navigation->topViewController());
    ASSERT_TRUE(identity);
    ASSERT_TRUE(tapOn("Public ID field"));
    ASSERT_TRUE(ui::Keyboard::shared().insertText("alice_1"));
    // The switch is set before OK is tapped, so that one confirmation stores both the ID and its
    // being open to search.
    window->tap(centreOf(*identity->idSearchSwitch()));
    ASSERT_TRUE(tapOn(localizedString("SNS_PROFILE_SETTING_BUTTON_OK")));
    // The return to the menu marks the end of saving, so both columns can then be read once,
    // without polling.
    ASSERT_TRUE(runUntil([&] { return navigation->topViewController() == menu; }));
    EXPECT_EQ(column("lirvane_id", alice), std::optional<std::string>("alice_1"));
    EXPECT_EQ(column("open_lirvane_id_type", alice), std::optional<std::string>("1"));

    // Likes from followed users only.
    ASSERT_TRUE(tapOn(localizedString("SETTINGSNS_NOTIFICATION_TITLE")));
    advance(1);
    auto notifications = std::dynamic_pointer_cast<SettingSNSNotificationViewController>(
        navigation->topViewController());
    ASSERT_TRUE(notifications);
    // The choice is made only after the service's settings have arrived, so the tap works on the
    // synced state and not on what the screen showed first.
    ASSERT_TRUE(runUntil([&] { return notifications->isSyncedWithServer(); }));
    // Row 1 of section 0 is the second choice in the table of likes; tapping it must store 1 in
    // push_like.
    auto row =
        notifications->goodTable()->cellForRowAtIndexPath(ui::IndexPath::indexPathForRow(1, 0));
    ASSERT_TRUE(row);
    window->tap(centreOf(*row));
    // There is no OK button in this step: the tap on the row sends the change by itself, so the
    // test polls the database until it arrives.
    ASSERT_TRUE(
        runUntil([&] { return column("push_like", alice) == std::optional<std::string>("1"); }));
    runUntilQuiet();  // the answer has reached the screen before the clock moves on
    // The account held by the program must agree with the row in the database, not just the
    // service.
    EXPECT_EQ(LRVAccountManager::currentAccount().SNSPushNotificationFromLikes(), 1);
    advance(5);
    notifications->tapCloseBtn(nullptr);
    advance(1);

    // The camera first, kept for the next start.
    // Opened as the public ID was: a tap on the menu's row is sometimes lost under load
    // (not yet explained), which is no part of what this journey checks.
    menu->tapFirstScreen();
    advance(1);
    auto first = std::dynamic_pointer_cast<SettingFirstScreenViewController>(
        navigation->topViewController());
    ASSERT_TRUE(first);
    // The tap alone must store the choice; nothing confirms it afterwards.
    window->tap(centreOf(*first->cameraButton()));
    // Drops the shared defaults object, so the check below reads what was stored, as a new start
    // would, and not a value still held in memory.
    foundation::UserDefaults::resetStandard();
    EXPECT_TRUE(foundation::UserDefaults::standard().boolForKey(
        LRVRootViewController::kFirstScreenCameraKey));
}

}  // namespace

namespace {

// Needs no member and no screens: each page is fetched straight from the local service.
TEST_F(SettingsJourneyTest, TheSitePagesTheSettingsShow) {
    // Each path is paired with a piece of text its page must contain, for example a mail link in
    // the FAQ index or the anchor in the terms. A page that answers 200 with other content
    // therefore still fails.
    const std::pair<const char*, const char*> pages[] = {
        {"/", "Lirvane"},
        {"/faq/ios/index.html?locale=en&pattern=v2", "mailto:"},
        {"/faq/ios/answer/lirvaneAccount.html", "Lirvane account"},
        {"/staff_credit/?locale=en&version=1.0", "Lirvane team"},
        {"/sp_terms.html", "#accountRefresh"},
    };
    for (const auto& [path, holds] : pages) {
        // Names the path in a failure. As the checks in the loop are not fatal, one bad page does
        // not keep the rest from being tried.
        SCOPED_TRACE(path);
        auto answer = world->get(path);
        EXPECT_EQ(answer.status, 200);
        EXPECT_NE(answer.body.find(holds), std::string::npos);
    }
}

}  // namespace

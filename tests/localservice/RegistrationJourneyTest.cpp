// A new user signs up and later logs in again through the registration screens, by
// touches and typing, against the local service.

#include <gtest/gtest.h>

#include "JourneyFixture.h"
#include "app/account/AccountPorts.h"
#include "app/account/Celebrity.h"
#include "app/account/LRVCelebrityDataSource.h"
#include "app/account/LRVCelebrityFollowViewController.h"
#include "app/account/LRVEmailLoginViewController.h"
#include "app/account/LRVRegistrationScenes.h"
#include "app/service/LRVAccountManager.h"
#include "app/service/LRVUserAccount.h"
#include "app/shell/AccountPortAdapters.h"
#include "app/social/LRVRegistrationNavigationController.h"
#include "app/uikit/KVTCustomAlertView.h"
#include "app/uikit/UikitTestSupport.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Localization.h"
#include "platform/ui/Button.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/TextField.h"

namespace {

using foundation::localizedString;
using Flow = LRVRegistrationNavigationController;

// Keeps no state of its own: the helpers read the process-wide account and the flow now shown,
// while the service's world comes from the base fixture, whose SetUp therefore runs first.
class RegistrationJourneyTest : public localservicetest::JourneyFixture {
  protected:
    void SetUp() override {
        JourneyFixture::SetUp();
        // The shell registers the sign-up screens at start-up; these journeys do not launch.
        LRVRegistrationScenes::registerStoryboard(AccountPortAdapters::make());
    }
    LRVUserAccount& account() { return LRVAccountManager::currentAccount(); }
    localservice::Database& db() { return world->service->world().db(); }
    // The keyboard is shared and types into whichever field has the focus, so the tap has to come
    // first. If nothing carries the label, the tap fails, nothing is typed and the result is
    // false.
    bool typeInto(const std::string& label, const std::string& text) {
        return tapOn(label) && ui::Keyboard::shared().insertText(text);
    }
    // Gives null both when no registration flow is shown and when its top screen is of another
    // type, so one null check covers both cases.
    template <class Screen>
    std::shared_ptr<Screen> top() {
        auto flow = Flow::shownNavigationController();
        return flow ? std::dynamic_pointer_cast<Screen>(flow->topViewController()) : nullptr;
    }
};

TEST_F(RegistrationJourneyTest, ANewUserSignsUpFollowsSuggestionsAndLaterLogsInAgain) {
    // Both must exist before Alice arrives, since they are the two suggestions counted below.
    // Their identifiers are later used to look for the follow rows.
    auto bob = world->signUp("Bob");
    auto carol = world->signUp("Carol");

    // A like of a device-only user opens the welcome screen.
    int closed = 0;
    // The same counter serves both flows of this test: it stands at 1 after the sign-up and at 2
    // after the later login.
    ASSERT_TRUE(Flow::showFromViewController(root, 7, [&closed] { ++closed; }));
    advance(0.31);
    ASSERT_TRUE(typeInto("Nickname", "Alice"));
    ASSERT_TRUE(tapOn(localizedString("ROM_HOME_BUTTON_TITLE_LIRVANE")));
    // The sign-up runs over the service, so the test waits for the alert to appear before it looks
    // at the account and the next screen.
    ASSERT_TRUE(runUntil([] { return KVTCustomAlertView::currentAlertView() != nullptr; }));
    advance(1);
    auto suggestions = top<LRVCelebrityFollowViewController>();
    ASSERT_NE(suggestions, nullptr);
    ASSERT_TRUE(account().isSNSUser());
    // Kept to the end: it is the key of the database checks, and the login must bring back this
    // same identifier, not a new member.
    std::int64_t alice = *account().SNSIdentifier();
    EXPECT_EQ(db().text("SELECT display_name FROM members WHERE id = ?", {alice}), "Alice");
    EXPECT_EQ(suggestions->dataSource()->celebrityList().size(), 2u) << "Bob and Carol";

    ASSERT_TRUE(tapOn(localizedString("SNSWELCOME_BULKFOLLOW_CUSTOMALERT_BTN_TEXT")));
    advance(1);
    // The suggestions start out chosen, so this tap takes Carol out. That is why the checks below
    // expect one follow row for Bob and none for Carol.
    ASSERT_TRUE(tapOn("Follow Carol"));
    ASSERT_TRUE(tapOn(localizedString("SNSWELCOME_BULKFOLLOW_FINISH_BUTTON")));
    // The follow rows are read once, without waiting, so they must be in the database by the time
    // the flow reports its closing.
    ASSERT_TRUE(runUntil([&] { return closed == 1; }));
    advance(1);
    EXPECT_EQ(Flow::shownNavigationController(), nullptr);
    EXPECT_EQ(db().integer("SELECT COUNT(*) FROM follows WHERE follower_id = ? AND followee_id = ?",
                           {alice, bob.identifier}),
              1);
    EXPECT_EQ(db().integer("SELECT COUNT(*) FROM follows WHERE follower_id = ? AND followee_id = ?",
                           {alice, carol.identifier}),
              0);
    // The account-creation and follow incentives reached the service.
    ASSERT_TRUE(runUntil([&] {
        // Polled, because the incentives may arrive after the screens have closed.
        return db().integer("SELECT COUNT(*) FROM incentives WHERE member_id = ?", {alice}) == 2;
    }));

    // Alice gives her account an address and a password, then leaves this device.
    bool sent = false;
    // Callbacks that must not run add a failure with their own text, so a wrong outcome is named
    // and does not show only as a wait that ran out.
    LRVAccountManager::registerSNSEmailAddress(
        "alice@example.com", [&] { sent = true; }, [] { ADD_FAILURE() << "no mail"; }, nullptr,
        [](const foundation::Error& e) { ADD_FAILURE() << e.description(); });
    ASSERT_TRUE(runUntil([&] { return sent; }));
    // The newest mail holds the token that the next call hands back together with the password. It
    // is checked for presence before it is dereferenced.
    auto code =
        db().text("SELECT token FROM mails WHERE member_id = ? ORDER BY created DESC", {alice});
    ASSERT_TRUE(code);
    bool confirmed = false;
    LRVAccountManager::setSNSAccountPassword(
        "secret-word", *code, [&] { confirmed = true; }, [] { ADD_FAILURE() << "invalid"; },
        nullptr, nullptr, [](const foundation::Error& e) { ADD_FAILURE() << e.description(); });
    ASSERT_TRUE(runUntil([&] { return confirmed; }));
    bool loggedOut = false;
    // Comes after the password is set, because the login below depends on the address and password
    // stored by the two steps above.
    LRVAccountManager::logoutUserWithCompletion(
        [&] { loggedOut = true; }, [] { ADD_FAILURE() << "no login information"; },
        [](const foundation::Error& e) { ADD_FAILURE() << e.description(); });
    ASSERT_TRUE(runUntil([&] { return loggedOut; }));
    ASSERT_TRUE(account().isROMUser());

    // A wrong password first: the message, and the screen stays.
    ASSERT_TRUE(Flow::showFromViewController(root, 14, [&closed] { ++closed; }));
    advance(0.31);
    ASSERT_TRUE(tapOn(localizedString("WELCOME_NEW_SIGNUP_WITH_LOGIN_LABEL_NEW")));
    advance(1.1);
    auto login = top<LRVEmailLoginViewController>();
    ASSERT_NE(login, nullptr);
    ASSERT_TRUE(typeInto("Public ID or e-mail address", "alice@example.com"));
    // Return in the address field moves the focus to the password field, so the next text needs no
    // tap. The second Return submits the form.
    ASSERT_TRUE(ui::Keyboard::shared().pressReturn());
    ASSERT_TRUE(ui::Keyboard::shared().insertText("not-it"));
    ASSERT_TRUE(ui::Keyboard::shared().pressReturn());
    // Visibility is tested first, so the view's kind is read only while an overlay is showing.
    ASSERT_TRUE(runUntil([] {
        return ui::ProgressOverlay::isVisible() &&
               ui::ProgressOverlay::sharedView()->kind() == ui::ProgressOverlayKind::Error;
    }));
    EXPECT_EQ(ui::ProgressOverlay::sharedView()->status(),
              std::optional<std::string>(localizedString("ERROR_MESSAGE_004")));
    // Compares the screen objects themselves: the very same login screen must still be on top, not
    // a new one of the same type.
    EXPECT_EQ(top<LRVEmailLoginViewController>(), login);
    advance(5);

    // Then the right one.
    login->passwordTextField()->setText(std::string("secret-word"));
    window->tap(centreOf(*login->loginButton()));
    ASSERT_TRUE(runUntil([&] { return closed == 2; }));
    EXPECT_EQ(account().SNSIdentifier(), alice);
    EXPECT_EQ(account().SNSDisplayName(), std::optional<std::string>("Alice"));
    advance(1);
    EXPECT_EQ(Flow::shownNavigationController(), nullptr);
}

}  // namespace

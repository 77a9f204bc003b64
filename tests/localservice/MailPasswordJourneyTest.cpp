// A member registers an e-mail address from the account settings; the mail's link brings her
// back to the program, where she chooses her password; she changes it behind the
// identification, logs out, forgets it, and sets a new one from the reset mail's link, then logs
// in with the address and that password. The launched application against the local service,
// through touches and typing.

#include <fstream>
#include <regex>
#include <sstream>

#include <gtest/gtest.h>

#include "JourneyFixture.h"
#include "PasswordHash.h"
#include "app/account/LRVEmailLoginViewController.h"
#include "app/account/LRVForgetPasswordViewController.h"
#include "app/account/MailLinkPasswordViewController.h"
#include "app/account/SendConfirmMailViewController.h"
#include "app/account/SettingMailAddressChangerViewController.h"
#include "app/account/SettingMailChangerViewController.h"
#include "app/account/SettingMailCheckViewController.h"
#include "app/account/SettingMailPWChangeCompleteViewController.h"
#include "app/account/SettingMailRegisterViewController.h"
#include "app/account/SettingSNSAccountViewController.h"
#include "app/service/LRVUserAccount.h"
#include "app/social/LRVRegistrationNavigationController.h"
#include "app/uikit/KVTCustomAlertView.h"
#include "app/uikit/UIViewController+LRVUtilities.h"
#include "platform/foundation/Localization.h"
#include "platform/ui/Application.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationController.h"

namespace {

using foundation::localizedString;

class MailPasswordJourneyTest : public localservicetest::JourneyFixture {
  protected:
    void TearDown() override {
        if (auto shown = KVTCustomAlertView::currentAlertView())
            shown->dismiss();
        JourneyFixture::TearDown();
    }
    localservice::Database& db() { return world->service->world().db(); }

    // The screen in front, once it is of the kind asked for.
    template <class Screen>
    std::shared_ptr<Screen> waitForFront() {
        std::shared_ptr<Screen> found;
        EXPECT_TRUE(waitFor([&] {
            found = std::dynamic_pointer_cast<Screen>(
                LRVUtilities::topmostViewControllerInHierarchy(window->rootViewController()));
            return found != nullptr;
        })) << typeid(Screen).name()
            << " is not in front: " << shown();
        advance(1);
        ui::View::layoutPendingViews();
        return found;
    }
    // What the person sees besides the screen, should a step not end.
    std::string shown() const {
        auto front = LRVUtilities::topmostViewControllerInHierarchy(window->rootViewController());
        std::string seen = front ? typeid(*front).name() : "nothing";
        if (auto alert = KVTCustomAlertView::currentAlertView())
            seen += ", alert " + alert->message().value_or("");
        if (ui::ProgressOverlay::isVisible())
            seen += ", overlay " + ui::ProgressOverlay::sharedView()->status().value_or("busy");
        return seen;
    }
    // The registration flow's screen in front, once it is the one asked for: the flow slides in
    // over its host rather than being presented.
    template <class Screen>
    std::shared_ptr<Screen> waitForFlow() {
        std::shared_ptr<Screen> found;
        EXPECT_TRUE(waitFor([&] {
            auto flow = LRVRegistrationNavigationController::shownNavigationController();
            found = flow ? std::dynamic_pointer_cast<Screen>(flow->topViewController()) : nullptr;
            return found != nullptr;
        })) << typeid(Screen).name()
            << " is not in front: " << shown();
        advance(1.1);
        ui::View::layoutPendingViews();
        return found;
    }
    bool typeInto(const std::string& label, const std::string& text) {
        return tapOn(label) && ui::Keyboard::shared().insertText(text);
    }
    bool tapAlertButton(const std::string& title) {
        if (!waitFor([] { return KVTCustomAlertView::currentAlertView() != nullptr; }))
            return false;
        advance(1);
        auto button = KVTCustomAlertView::currentAlertView()->viewWithAccessibilityLabel(title);
        if (!button)
            return false;
        window->tap(centreOf(*button));
        advance(1);
        return true;
    }
    // Other, Settings, Account, and its e-mail row: the registration or the mail menu.
    void openTheMailRow() {
        ASSERT_TRUE(tapOn(localizedString("SNS_TAB_MENU_OTHER")));
        ASSERT_TRUE(
            waitFor([&] { return find(localizedString("SETTINGSNS_SETTING_TITLE")) != nullptr; }));
        ASSERT_TRUE(tapOn(localizedString("SETTINGSNS_SETTING_TITLE")));
        ASSERT_TRUE(
            waitFor([&] { return find(localizedString("SETTINGSNS_ACCOUNT_TITLE")) != nullptr; }));
        ASSERT_TRUE(tapOn(localizedString("SETTINGSNS_ACCOUNT_TITLE")));
        ASSERT_TRUE(waitForFront<SettingSNSAccountViewController>());
        ASSERT_TRUE(waitFor([] { return !ui::ProgressOverlay::isVisible(); }));
        ASSERT_TRUE(tapOn(localizedString("SETTINGSNS_MAIL_TITLE")));
    }
    // The program's address in the newest mail to `address`.
    std::string linkInMailTo(const std::string& address) {
        std::string link;
        std::filesystem::file_time_type newest;
        for (const auto& entry : std::filesystem::directory_iterator(directory_ / "outbox")) {
            std::ifstream in(entry.path());
            std::stringstream text;
            text << in.rdbuf();
            const std::string body = text.str();
            std::smatch match;
            if (body.find("To: " + address) != 0 ||
                !std::regex_search(body, match, std::regex("lirvane://\\S+")))
                continue;
            if (link.empty() || entry.last_write_time() > newest) {
                link = match[0];
                newest = entry.last_write_time();
            }
        }
        return link;
    }
    // The person reads the mail in another application and opens its link, which the desktop
    // hands to the program; then types the password twice on the screen it leads to.
    void setThePasswordFromTheLink(const std::string& link, const std::string& password,
                                   bool reset) {
        auto& application = ui::Application::sharedApplication();
        application.enterBackground();
        ASSERT_TRUE(application.openURLFromOutside(link, std::nullopt)) << link;
        application.enterForeground();
        auto screen = waitForFront<MailLinkPasswordViewController>();
        ASSERT_TRUE(screen);
        EXPECT_EQ(screen->handOver().reset, reset);
        ASSERT_TRUE(typeInto("New password", password)) << shown();
        ASSERT_TRUE(typeInto("New password again", password));
        ASSERT_TRUE(tapOn(localizedString("MAIL_LINK_PASSWORD_BUTTON")));
        ASSERT_TRUE(tapAlertButton(localizedString("ALERT_BUTTON_OK")));
        ASSERT_TRUE(waitFor([&] { return !screen->view()->window(); }));
    }
    bool passwordIs(std::int64_t member, const std::string& password) {
        auto hash = db().text("SELECT password_hash FROM members WHERE id = ?", {member});
        return hash && localservice::PasswordHash::verify(password, *hash);
    }
};

TEST_F(MailPasswordJourneyTest, TheMailsLinksLeadToThePasswordChosenInTheProgram) {
    ASSERT_NO_FATAL_FAILURE(signUp("Hanako"));
    const std::int64_t hanako = LRVAccountManager::currentAccount().SNSIdentifier().value_or(0);
    ASSERT_NO_FATAL_FAILURE(launch());

    // The address, typed with a full-width at sign.
    ASSERT_NO_FATAL_FAILURE(openTheMailRow());
    ASSERT_TRUE(waitForFront<SettingMailRegisterViewController>());
    ASSERT_TRUE(typeInto("E-mail address", "hanako＠example.com"));
    ASSERT_TRUE(ui::Keyboard::shared().pressReturn());
    advance(1);
    ASSERT_TRUE(tapOn(localizedString("MAIL_REGISTER_COMPLETE_BUTTON")));
    ASSERT_TRUE(waitForFront<SendConfirmMailViewController>());

    // The mail names no page of the world: its link is the program's.
    const std::string confirm = linkInMailTo("hanako@example.com");
    ASSERT_EQ(confirm.rfind("lirvane://x/oth_etc_safari_add_mail_lirvane_btn/", 0), 0u) << confirm;
    ASSERT_NO_FATAL_FAILURE(setThePasswordFromTheLink(confirm, "first1pass", false));
    EXPECT_TRUE(passwordIs(hanako, "first1pass"));
    EXPECT_EQ(db().integer("SELECT email_verified FROM members WHERE id = ?", {hanako}), 1);
    EXPECT_TRUE(LRVAccountManager::currentAccount().SNSIsEmailAddressVerified());
    // Back from the mail, the confirmation screen has gone back to the account settings.
    ASSERT_TRUE(waitForFront<SettingSNSAccountViewController>());
    // The link is spent.
    ASSERT_TRUE(ui::Application::sharedApplication().openURLFromOutside(confirm, std::nullopt));
    auto again = waitForFront<MailLinkPasswordViewController>();
    ASSERT_TRUE(again);
    ASSERT_TRUE(typeInto("New password", "other1pass"));
    ASSERT_TRUE(typeInto("New password again", "other1pass"));
    ASSERT_TRUE(tapOn(localizedString("MAIL_LINK_PASSWORD_BUTTON")));
    ASSERT_TRUE(waitFor([] { return KVTCustomAlertView::currentAlertView() != nullptr; }));
    EXPECT_EQ(KVTCustomAlertView::currentAlertView()->message(),
              std::optional<std::string>(localizedString("MAIL_LINK_EXPIRED")));
    ASSERT_TRUE(tapAlertButton(localizedString("ALERT_BUTTON_OK")));
    EXPECT_TRUE(passwordIs(hanako, "first1pass"));

    // The password, changed behind the identification.
    ASSERT_TRUE(waitForFront<SettingSNSAccountViewController>());
    ASSERT_TRUE(tapOn(localizedString("SETTINGSNS_MAIL_TITLE")));
    ASSERT_TRUE(waitForFront<SettingMailChangerViewController>());
    ASSERT_TRUE(tapOn(localizedString("MAIL_PASSWORD_CHANGER_TITLE")));
    auto check = waitForFront<SettingMailCheckViewController>();
    ASSERT_TRUE(check);
    EXPECT_EQ(check->mailTextField()->text(), "hanako@example.com");
    ASSERT_TRUE(typeInto("Password", "first1pass"));
    ASSERT_TRUE(ui::Keyboard::shared().pressReturn());
    advance(1);
    ASSERT_TRUE(tapOn(localizedString("MAIL_COMPLETE_BUTTON_TITLE"))) << shown();
    auto changer = waitForFront<SettingMailAddressChangerViewController>();
    ASSERT_TRUE(changer);
    ASSERT_TRUE(waitFor([] { return !ui::ProgressOverlay::isVisible(); }));
    ASSERT_TRUE(typeInto("New password", "second2pass"));
    ASSERT_TRUE(typeInto("New password again", "second2pass"));
    ASSERT_TRUE(ui::Keyboard::shared().pressReturn());
    advance(1);
    // The bar's title says the same as the button.
    window->tap(centreOf(*changer->completeButton()));
    ASSERT_TRUE(tapAlertButton(localizedString("MAIL_ADDRESS_CHANGER_PASSWORD_CHANGE_BUTTON")));
    ASSERT_TRUE(waitForFront<SettingMailPWChangeCompleteViewController>());
    EXPECT_TRUE(passwordIs(hanako, "second2pass"));
    ASSERT_TRUE(tapOn(localizedString("ALERT_BUTTON_OK")));
    ASSERT_TRUE(waitForFront<SettingSNSAccountViewController>());

    // Logged out, she has forgotten it: the log-in screen's reset mail.
    advance(1);
    ASSERT_TRUE(waitFor([] { return !ui::ProgressOverlay::isVisible(); }));
    ASSERT_TRUE(tapOn(localizedString("LOGOUT_CHANGE_USER"))) << shown();
    ASSERT_TRUE(tapAlertButton(localizedString("LOGOUT_ALERT_BUTTON_LOGOUT"))) << shown();
    ASSERT_TRUE(waitFor([] { return LRVAccountManager::currentAccount().isROMUser(); }));
    advance(5);
    ASSERT_TRUE(tapOn(localizedString("SNS_TAB_MENU_HOME")));
    ASSERT_TRUE(waitFor([&] {
        return find(localizedString("WELCOME_NEW_SIGNUP_WITH_LOGIN_LABEL_NEW")) != nullptr;
    }));
    advance(1);
    ASSERT_TRUE(tapOn(localizedString("WELCOME_NEW_SIGNUP_WITH_LOGIN_LABEL_NEW")));
    auto login = waitForFlow<LRVEmailLoginViewController>();
    ASSERT_TRUE(login);
    ASSERT_TRUE(tapOn(localizedString("MAIL_LOGIN_FORGET_PASSWORD_BUTTON")));
    ASSERT_TRUE(waitForFlow<LRVForgetPasswordViewController>());
    ASSERT_TRUE(typeInto(localizedString("MAIL_ADDRESS_PLACEHOLDER"), "hanako@example.com"));
    ASSERT_TRUE(ui::Keyboard::shared().pressReturn());
    advance(1);
    ASSERT_TRUE(tapOn(localizedString("MAIL_SEND_PASSWORD_FORGOTMAIL_SEND_BTN_TEXT")));
    ASSERT_TRUE(tapAlertButton(localizedString("ALERT_BUTTON_OK")));
    ASSERT_EQ(waitForFlow<LRVEmailLoginViewController>(), login);

    // The reset mail's link leads to the new password over the log-in screen, which is there
    // again once it is set.
    const std::string reset = linkInMailTo("hanako@example.com");
    ASSERT_EQ(reset.rfind("lirvane://x/oth_etc_pass_resend_lirvane_btn/", 0), 0u) << reset;
    ASSERT_NO_FATAL_FAILURE(setThePasswordFromTheLink(reset, "third3pass", true));
    EXPECT_TRUE(passwordIs(hanako, "third3pass"));
    ASSERT_EQ(waitForFlow<LRVEmailLoginViewController>(), login);

    // In with the address and the password she chose.
    ASSERT_TRUE(typeInto("Public ID or e-mail address", "hanako@example.com"));
    ASSERT_TRUE(ui::Keyboard::shared().pressReturn());
    ASSERT_TRUE(ui::Keyboard::shared().insertText("third3pass"));
    ASSERT_TRUE(ui::Keyboard::shared().pressReturn());
    ASSERT_TRUE(waitFor([] {
        return LRVAccountManager::currentAccount().isSNSUser() &&
               LRVRegistrationNavigationController::shownNavigationController() == nullptr;
    }));
    EXPECT_EQ(LRVAccountManager::currentAccount().SNSIdentifier(), hanako);
}

}  // namespace

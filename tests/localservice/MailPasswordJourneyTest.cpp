// A member registers an e-mail address, confirms it and sets a password through the
// mail's page, identifies and changes the password, logs out and logs in again with the
// address and the new password. Against the local service, through touches and typing.

#include <fstream>
#include <regex>
#include <sstream>

#include <gtest/gtest.h>

#include "JourneyFixture.h"
#include "MailRegistration.h"
#include "app/account/SendConfirmMailViewController.h"
#include "app/account/SettingMailAddressChangerViewController.h"
#include "app/account/SettingMailChangerViewController.h"
#include "app/account/SettingMailCheckViewController.h"
#include "app/account/SettingMailPWChangeCompleteViewController.h"
#include "app/account/SettingMailRegisterViewController.h"
#include "app/service/LRVUserAccount.h"
#include "app/shell/AccountPortAdapters.h"
#include "app/uikit/BaseScreenSupport.h"
#include "app/uikit/KVTCustomAlertView.h"
#include "platform/foundation/Localization.h"
#include "platform/ui/Application.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationController.h"

namespace {

using foundation::localizedString;

class MailPasswordJourneyTest : public localservicetest::JourneyFixture {
  protected:
    void SetUp() override {
        JourneyFixture::SetUp();
        SettingMailBaseViewController::registerStoryboard(AccountPortAdapters::make());
    }
    template <class Screen>
    std::shared_ptr<Screen> topIs() const {
        return std::dynamic_pointer_cast<Screen>(navigation->topViewController());
    }
    template <class Screen>
    bool waitForTop() {
        return runUntil([&] { return topIs<Screen>() != nullptr; });
    }
    bool typeInto(const std::string& label, const std::string& text) {
        return tapOn(label) && ui::Keyboard::shared().insertText(text);
    }
    bool doneTyping() {
        bool done = ui::Keyboard::shared().pressReturn();
        advance(1);
        return done;
    }
    bool tapIn(ui::ViewController& screen, const std::string& label) {
        auto view = screen.view()->viewWithAccessibilityLabel(label);
        if (!view)
            return false;
        window->tap(centreOf(*view));
        return true;
    }
    bool tapAlertButton(const std::string& title) {
        auto alert = KVTCustomAlertView::currentAlertView();
        auto button = alert ? alert->viewWithAccessibilityLabel(title) : nullptr;
        if (!button)
            return false;
        window->tap(centreOf(*button));
        advance(1);
        return true;
    }
    // The page linked from the last mail sent to `address`.
    std::string mailPage(const std::string& address) {
        std::string page;
        std::filesystem::file_time_type newest;
        for (const auto& entry : std::filesystem::directory_iterator(directory_ / "outbox")) {
            std::ifstream in(entry.path());
            std::stringstream text;
            text << in.rdbuf();
            std::string body = text.str();
            std::smatch match;
            if (body.find("To: " + address) != 0 ||
                !std::regex_search(body, match,
                                   std::regex("https?://[^/\\s]+(/mail/confirm/\\w+)")))
                continue;
            if (page.empty() || entry.last_write_time() > newest) {
                page = match[1];
                newest = entry.last_write_time();
            }
        }
        return page;
    }
    bool logIn(const std::string& password) {
        std::optional<bool> done;
        LRVAccountManager::loginROMToSNSWithSNSUserNameOrSNSEmailAddress(
            "hanako@example.com", password, [&] { done = true; },
            [&](const foundation::Error&) { done = false; });
        return runUntil([&] { return done.has_value(); }) && *done;
    }

    std::shared_ptr<ui::NavigationController> navigation;
};

TEST_F(MailPasswordJourneyTest, RegisterConfirmIdentifyChangeThenLogInWithTheNewPassword) {
    signUp("Hanako");
    // The settings with the account settings on top (another area's screen).
    auto registration = localservicetest::openMailRegistration(*window, navigation);
    ASSERT_NE(registration, nullptr);
    advance(1);

    // The address, typed with a full-width at sign.
    ASSERT_TRUE(typeInto("E-mail address", "hanako＠example.com"));
    ASSERT_TRUE(doneTyping());
    ASSERT_TRUE(tapIn(*registration, localizedString("MAIL_REGISTER_COMPLETE_BUTTON")));
    ASSERT_TRUE(waitForTop<SendConfirmMailViewController>());

    // The mail's page confirms the address and sets the password.
    std::string page = mailPage("hanako@example.com");
    ASSERT_FALSE(page.empty());
    auto form = world->get(page);
    EXPECT_EQ(form.status, 200);
    EXPECT_NE(form.body.find("hanako@example.com"), std::string::npos);
    auto mismatch = world->post(page, {{"password", "first1pass"}, {"repeat", "first2pass"}});
    EXPECT_NE(mismatch.body.find("not the same"), std::string::npos);
    auto set = world->post(page, {{"password", "first1pass"}, {"repeat", "first1pass"}});
    EXPECT_EQ(set.status, 200);
    // Once only.
    EXPECT_EQ(world->post(page, {{"password", "other1pass"}, {"repeat", "other1pass"}}).status,
              404);

    // Back from the mail application: the account settings again.
    ui::Application::sharedApplication().enterBackground();
    ui::Application::sharedApplication().enterForeground();
    advance(1);
    EXPECT_EQ(navigation->topViewController()->title(), std::optional<std::string>("account"));

    // The password, changed behind the identification.
    auto menu = BaseScreenSupport::instantiate<SettingMailChangerViewController>(
        "SettingAccountStoryboard", "SettingMailChanger");
    menu->setMailAddress("hanako@example.com");
    BaseScreenSupport::setTransNavi(*menu, true);
    navigation->pushViewController(menu, true);
    advance(1);
    ASSERT_TRUE(tapIn(*menu, localizedString("MAIL_PASSWORD_CHANGER_TITLE")));
    ASSERT_TRUE(waitForTop<SettingMailCheckViewController>());
    auto check = topIs<SettingMailCheckViewController>();
    EXPECT_EQ(check->mailTextField()->text(), "hanako@example.com");
    ASSERT_TRUE(typeInto("Password", "first1pass"));
    ASSERT_TRUE(doneTyping());
    ASSERT_TRUE(tapIn(*check, localizedString("MAIL_COMPLETE_BUTTON_TITLE")));
    ASSERT_TRUE(waitForTop<SettingMailAddressChangerViewController>());
    auto changer = topIs<SettingMailAddressChangerViewController>();
    ASSERT_TRUE(runUntil([] { return !ui::ProgressOverlay::isVisible(); }));
    ASSERT_TRUE(typeInto("New password", "second2pass"));
    ASSERT_TRUE(typeInto("New password again", "second2pass"));
    ASSERT_TRUE(doneTyping());
    ASSERT_TRUE(tapIn(*changer, localizedString("MAIL_ADDRESS_CHANGER_PASSWORD_CHANGE_BUTTON")));
    advance(1);
    ASSERT_TRUE(tapAlertButton(localizedString("MAIL_ADDRESS_CHANGER_PASSWORD_CHANGE_BUTTON")));
    ASSERT_TRUE(waitForTop<SettingMailPWChangeCompleteViewController>());
    advance(1);
    ASSERT_TRUE(tapIn(*navigation->topViewController(), localizedString("ALERT_BUTTON_OK")));
    advance(1);
    EXPECT_EQ(navigation->topViewController()->title(), std::optional<std::string>("account"));

    // Out, and in again with the address and the new password only.
    std::optional<bool> loggedOut;
    LRVAccountManager::logoutUserWithCompletion(
        [&] { loggedOut = true; }, [&] { loggedOut = false; },
        [&](const foundation::Error&) { loggedOut = false; });
    ASSERT_TRUE(runUntil([&] { return loggedOut.has_value(); }));
    ASSERT_TRUE(*loggedOut);
    EXPECT_FALSE(LRVAccountManager::currentAccount().isSNSUser());
    EXPECT_FALSE(logIn("first1pass"));
    EXPECT_TRUE(logIn("second2pass"));
    EXPECT_TRUE(LRVAccountManager::currentAccount().isSNSUser());
}

}  // namespace

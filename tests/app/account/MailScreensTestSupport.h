#pragma once

#include <memory>
#include <string>
#include <vector>

#include "AccountScreensTestSupport.h"
#include "app/account/SettingMailBaseViewController.h"
#include "app/service/LRVAccountTestSupport.h"
#include "app/uikit/BaseScreenSupport.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Storyboard.h"

namespace mailscreens {

// A plain screen with a title, standing for one a test does not open for real.
inline std::shared_ptr<ui::ViewController> titledScreen(const std::string& title) {
    auto screen = std::make_shared<ui::ViewController>();
    screen->setTitle(title);
    return screen;
}

// A member on the manual clock with the mail screens registered, and stand-ins for the
// screens of other areas they open: the account refresh, the privacy policy and the
// model change's help page.
class MailFixture : public accountscreens::ScreenFixture {
  protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        accounttest::becomeMember(accounts->addMember({.displayName = "Alice"}));
        SettingMailBaseViewController::registerStoryboard(AccountPortAdapters::make());
        ui::Storyboard::registerScene("SettingStoryboard", "AccountRefresh",
                                      [] { return titledScreen("refresh"); });
        ui::Storyboard::registerScene("SettingStoryboard", "GatewayPrivacyPolicyNavi", [] {
            return std::make_shared<ui::NavigationController>(titledScreen("policy"));
        });
        ui::Storyboard::registerScene("UserSettingStoryboard", "SettingModelChangeHelp",
                                      [] { return titledScreen("help"); });
    }

    // The settings stack: the settings, their menu and the account settings (index 2),
    // then `screens` pushed in order; the last one shows.
    void openSettingsStack(const std::vector<std::shared_ptr<ui::ViewController>>& screens) {
        navigation = std::make_shared<ui::NavigationController>(titledScreen("settings"));
        window->setRootViewController(navigation);
        navigation->pushViewController(titledScreen("menu"), false);
        navigation->pushViewController(titledScreen("account"), false);
        for (const auto& screen : screens) {
            BaseScreenSupport::setTransNavi(*screen, true);
            navigation->pushViewController(screen, false);
        }
        advance(1);
    }
    // A new screen of the mail storyboard's scene.
    template <class Screen>
    static std::shared_ptr<Screen> make(const std::string& identifier) {
        return BaseScreenSupport::instantiate<Screen>(
            SettingMailBaseViewController::kStoryboardName, identifier);
    }
    void answer(const std::string& path, const Json& body) {
        service->route("POST", accounts->prefix() + path, testsupport::CannedResponse::json(body));
    }
    std::string topTitle() const {
        auto top = navigation->topViewController();
        return top && top->title() ? *top->title() : "";
    }
    void closeAlert() {
        if (auto alert = KVTCustomAlertView::currentAlertView())
            alert->dismiss();
        advance(1);
    }
    // Taps the button of the shown alert titled `title`.
    bool tapAlertButton(const std::string& title) {
        auto alert = KVTCustomAlertView::currentAlertView();
        auto button = alert ? alert->viewWithAccessibilityLabel(title) : nullptr;
        if (!button)
            return false;
        window->tap(centreOf(*button));
        advance(1);
        return true;
    }
    static void setTracker(const std::string& value) {
        foundation::UserDefaults::standard().setObject(
            value, SettingMailBaseViewController::kPrevScreenTrackerKey);
    }
    static std::optional<std::string> tracker() {
        return foundation::UserDefaults::standard().stringForKey(
            SettingMailBaseViewController::kPrevScreenTrackerKey);
    }
    static void setFromModelChange(bool on) {
        foundation::UserDefaults::standard().setBool(
            on, SettingMailBaseViewController::kFromModelChangeKey);
    }
    static bool fromModelChange() {
        return foundation::UserDefaults::standard().boolForKey(
            SettingMailBaseViewController::kFromModelChangeKey);
    }

    std::shared_ptr<ui::NavigationController> navigation;
};

}  // namespace mailscreens

#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/account/AccountPorts.h"
#include "app/account/LRVInquiryCategoriesViewController.h"
#include "app/account/LRVRegistrationScenes.h"
#include "app/account/LRVSNSNavigationTitleLabel.h"
#include "app/account/SettingMailBaseViewController.h"
#include "app/service/LRVAccountManager.h"
#include "app/service/LRVUserAccount.h"
#include "app/shell/AccountPortAdapters.h"
#include "app/social/LRVFBManager.h"
#include "app/social/LRVRegistrationNavigationController.h"
#include "app/social/LRVTWManager.h"
#include "app/uikit/KVTAlertButton.h"
#include "app/uikit/KVTCustomAlertView.h"
#include "app/uikit/UikitTestSupport.h"
#include "platform/foundation/Config.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/ImageIO.h"
#include "platform/kits/DesktopHandoff.h"
#include "platform/kits/FacebookSession.h"
#include "platform/kits/TwitterClient.h"
#include "platform/net/FormURLEncoding.h"
#include "platform/ui/Appearance.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/TextField.h"
#include "support/FacebookBrowser.h"
#include "support/StandInAccounts.h"
#include "support/StandInService.h"

namespace accountscreens {

using uikittest::Stamp;

// A window on the manual clock, the stand-in service with the account routes, a
// device-only account, and the class-wide look the application sets at launch.
class ScreenFixture : public uikittest::WindowFixture {
  protected:
    void SetUp() override {
        WindowFixture::SetUp();
        // The registration and e-mail screens, which the shell registers at start-up.
        LRVRegistrationScenes::registerStoryboard(AccountPortAdapters::make());
        SettingMailBaseViewController::registerStoryboard(AccountPortAdapters::make());
        LRVInquiryCategoriesViewController::registerStoryboard(AccountPortAdapters::make());
        service = std::make_unique<testsupport::StandInService>();
        service->useForAllEndpoints();
        accounts = std::make_unique<testsupport::StandInAccounts>(*service);
        // The product's site too (the terms page) stays on this machine.
        foundation::Config::shared().set("site.baseURL", service->url("/site"));
        foundation::Config::shared().set("device.systemVersion", "7.1");
        foundation::Config::shared().set("facebook.appID", "1234567890");
        kits::DesktopHandoff::shared().setHook([this](const std::string& url, bool open) {
            if (open)
                handedURL = url;
            return true;
        });
        uikittest::launchAppearance();
        ASSERT_TRUE(account().isROMUser());
    }
    void TearDown() override {
        ui::ProgressOverlay::dismiss();
        advance(5);
        accounts.reset();
        service.reset();
        ui::Appearance::reset();
        WindowFixture::TearDown();
    }

    static LRVUserAccount& account() { return LRVAccountManager::currentAccount(); }
    static std::shared_ptr<LRVRegistrationNavigationController> shownFlow() {
        return LRVRegistrationNavigationController::shownNavigationController();
    }

    // Opens a welcome flow over the window's root screen and lets it slide in.
    std::shared_ptr<LRVRegistrationNavigationController> showWelcome(long previousViewType,
                                                                     int* closed = nullptr) {
        bool shown = LRVRegistrationNavigationController::showFromViewController(
            root, previousViewType, [closed] {
                if (closed)
                    ++*closed;
            });
        EXPECT_TRUE(shown);
        advance(0.31);
        return shownFlow();
    }

    // The top screen of the shown flow, as its class.
    template <class Screen>
    std::shared_ptr<Screen> topScreen() {
        auto flow = shownFlow();
        return flow ? std::dynamic_pointer_cast<Screen>(flow->topViewController()) : nullptr;
    }

    // Taps what shows `label` inside `screen` (the bar's title may read the same).
    bool tapOn(ui::ViewController& screen, const std::string& label) {
        auto view = screen.view()->viewWithAccessibilityLabel(label);
        if (!view)
            return false;
        window->tap(centreOf(*view));
        return true;
    }
    using WindowFixture::tapOn;

    // Taps a field and types into it.
    bool typeInto(const std::string& label, const std::string& text) {
        if (!tapOn(label))
            return false;
        return ui::Keyboard::shared().insertText(text);
    }

    // Runs the main loop until the service's answers have arrived and been shown.
    bool waitFor(const std::function<bool()>& done,
                 std::source_location caller = std::source_location::current()) {
        return runUntil(done, testsupport::kHangGuardSeconds, caller);
    }

    // The stamps of one code, in order, with the attributes the caller gave (those the
    // usage-log front adds to every stamp left out; null for a stamp without any).
    static std::vector<Stamp> stampsOf(const std::string& code) {
        std::vector<Stamp> found;
        for (auto& stamp : uikittest::stamps()) {
            if (stamp.name != uikittest::eventName(code))
                continue;
            if (stamp.attributes.is_object()) {
                stamp.attributes.erase("os");
                stamp.attributes.erase("action_type");
            }
            found.push_back(stamp);
        }
        return found;
    }
    // Presses the button titled `title` of the alert on screen and lets it close.
    bool pressAlertButton(const std::string& title) {
        if (!uikittest::pressAlertButton(title))
            return false;
        advance(1);
        return true;
    }
    static std::string alertMessage() {
        auto alert = KVTCustomAlertView::currentAlertView();
        return alert && alert->message() ? *alert->message() : std::string();
    }

    // A Facebook session open with the read permissions, for the identity given.
    void openFacebookSession(const std::string& facebookID, const std::string& name) {
        auto session = kits::FacebookSession::make(LRVFBManager::readPermissions());
        handedURL.clear();
        session->open(kits::FacebookSession::LoginBehavior::WithFallbackToWebView, nullptr);
        ASSERT_FALSE(handedURL.empty());
        ASSERT_TRUE(testsupport::answerFacebookDialog(*session, handedURL, *service, "fb-token"));
        kits::FacebookSession::setActiveSession(session);
        LRVFBManager::sharedManager().setCurrentFacebookID(facebookID, name, "fb-token",
                                                           std::nullopt);
        ASSERT_TRUE(LRVFBManager::sharedManager().isSessionOpen());
    }
    // A Twitter session for the identity given; the service confirms it when refreshed.
    void openTwitterSession(const std::string& twitterID, const std::string& screenName) {
        LRVTWManager::sharedManager().setCurrentTwitterID(twitterID, "TW " + screenName, "tw-token",
                                                          "tw-secret", screenName, std::nullopt);
        service->route("GET", "/twitter/account/verify_credentials.json",
                       testsupport::CannedResponse::json(Json{{"screen_name", screenName}}));
        service->route(
            "GET", "/twitter/users/show.json",
            testsupport::CannedResponse::json(Json{
                {"id_str", twitterID}, {"name", "TW " + screenName}, {"screen_name", screenName}}));
        ASSERT_TRUE(LRVTWManager::sharedManager().isSessionOpen());
    }
    // Serves a square PNG of one colour at `path` on the stand-in; returns its address.
    std::string serveIcon(const std::string& path, graphics::Color color) {
        auto context = graphics::Context::bitmap(80, 80, false);
        context->setFillColor(color);
        context->fillRect({0, 0, 80, 80});
        auto png = graphics::encodePNG(context->makeImage());
        service->route(
            "GET", path,
            testsupport::CannedResponse::text(std::string(png.begin(), png.end()), "image/png"));
        return service->url(path);
    }
    // The overlay as the user sees it: its kind and text while shown.
    static std::string overlayState() {
        if (!ui::ProgressOverlay::isVisible())
            return "hidden";
        auto overlay = ui::ProgressOverlay::sharedView();
        const char* kind = overlay->kind() == ui::ProgressOverlayKind::Busy      ? "busy"
                           : overlay->kind() == ui::ProgressOverlayKind::Success ? "success"
                                                                                 : "error";
        return std::string(kind) + (overlay->status() ? ": " + *overlay->status() : "");
    }

    // The bad answers a request is tried with: a service code with its own message, an
    // unknown code, an answer that lacks values (the answer error's message, not checked
    // here: empty), and a connection refused (the transport's message, also unchecked).
    struct BadAnswer {
        std::string name;
        std::function<void()> arrange;
        std::string message;
    };
    std::vector<BadAnswer> badAnswers(const std::string& path, const std::string& code,
                                      const std::string& message) {
        return {
            {"service code", [=, this] { accounts->refuse(path, code); }, message},
            {"unknown code", [=, this] { accounts->refuse(path, "err.777"); },
             "Server error.（777）"},
            {"answer lacking values",
             [=, this] {
                 accounts->answer(path, testsupport::CannedResponse::json(Json{{"status", 1}}));
             },
             ""},
            {"refused connection",
             [] {
                 foundation::Config::shared().set("service.baseURL", "http://127.0.0.1:9/service");
             },
             ""},
        };
    }
    // The service answers `path` as usual again.
    void answerNormally(const std::string& path) {
        accounts->lift(path);
        service->useForAllEndpoints();
    }

    std::string handedURL;
    std::unique_ptr<testsupport::StandInService> service;
    std::unique_ptr<testsupport::StandInAccounts> accounts;
};

}  // namespace accountscreens

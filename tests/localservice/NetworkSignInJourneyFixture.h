#pragma once

// Journeys through the stand-in networks' sign-in pages: the application pointed at the
// local world's Facebook and Twitter, and given the world's owner key, as scripts/run does;
// Twitter's page followed in the application's web page, Facebook's dialog in the browser
// (what the program hands the desktop is kept for the test to follow, as a browser would, and
// its callback handed back).

#include <gtest/gtest.h>

#include "JourneyFixture.h"
#include "app/service/LRVAccountManager.h"
#include "app/service/LRVUserAccount.h"
#include "app/share/LRVShareViewController.h"
#include "app/social/LRVRegistrationNavigationController.h"
#include "app/social/handover/ShareHandOvers.h"
#include "app/timeline/TimelineViewController.h"
#include "app/uikit/KVTCustomAlertView.h"
#include "app/uikit/ScreenHandOver.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Localization.h"
#include "platform/kits/DesktopHandoff.h"
#include "platform/media/CaptureDevice.h"
#include "platform/media/PatternCameraSource.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/WebView.h"

namespace localservicetest {

class NetworkSignInJourneyFixture : public JourneyFixture {
  protected:
    void SetUp() override {
        JourneyFixture::SetUp();
        auto& config = foundation::Config::shared();
        const std::string base = world->service->baseURL();
        config.set("facebook.appID", "lirvanelocal");
        config.set("facebook.baseURL", base + "/facebook/");
        config.set("facebook.dialogBaseURL", base + "/facebook/");
        config.set("twitter.baseURL", base + "/twitter/");
        config.set("twitter.consumerKey", "lirvane-local");
        config.set("twitter.consumerSecret", "lirvane-local-secret");
        // The program of the person the world belongs to, as scripts/run starts it.
        config.set("standIn.ownerKey", world->ownerKey());
        kits::DesktopHandoff::shared().setHook([this](const std::string& url, bool open) {
            if (open)
                browserAsked.push_back(url);
            return true;
        });
    }
    void TearDown() override {
        kits::DesktopHandoff::shared().setHook(nullptr);
        JourneyFixture::TearDown();
    }
    localservice::Database& db() { return world->service->world().db(); }
    std::shared_ptr<ui::NavigationController> home() const {
        return std::dynamic_pointer_cast<ui::NavigationController>(tabBar().viewControllers()[0]);
    }

    // The link of a page whose text is `text`; -1 when there is none.
    static long linkNamed(const ui::WebView& page, const std::string& text) {
        const auto& links = page.document().links();
        for (std::size_t i = 0; i < links.size(); ++i) {
            if (links[i].text.find(text) != std::string::npos)
                return static_cast<long>(i);
        }
        return -1;
    }
    static std::shared_ptr<ui::WebView> webViewIn(const std::shared_ptr<ui::View>& view) {
        if (!view || view->isHidden())
            return nullptr;
        if (auto page = std::dynamic_pointer_cast<ui::WebView>(view))
            return page;
        for (const auto& child : view->subviews()) {
            if (auto page = webViewIn(child))
                return page;
        }
        return nullptr;
    }

    // A page's own delegate, with the addresses of its navigations noted on the way.
    class NotingDelegate : public ui::WebViewDelegate {
      public:
        explicit NotingDelegate(std::shared_ptr<ui::WebViewDelegate> inner)
            : inner_(std::move(inner)) {}
        bool webViewShouldStartLoadWithRequest(ui::WebView& page, const net::URLRequest& request,
                                               ui::WebViewNavigationType type) override {
            noted.push_back(request.URL());
            return !inner_ || inner_->webViewShouldStartLoadWithRequest(page, request, type);
        }
        void webViewDidStartLoad(ui::WebView& page) override {
            if (inner_)
                inner_->webViewDidStartLoad(page);
        }
        void webViewDidFinishLoad(ui::WebView& page) override {
            if (inner_)
                inner_->webViewDidFinishLoad(page);
        }
        void webViewDidFailLoadWithError(ui::WebView& page,
                                         const foundation::Error& error) override {
            if (inner_)
                inner_->webViewDidFailLoadWithError(page, error);
        }
        std::vector<std::string> noted;

      private:
        std::shared_ptr<ui::WebViewDelegate> inner_;
    };

    // On Twitter's page, once the application shows it, taps the link that reads `choice`.
    // The request's token and the verifier the page gives for it are noted when asked for, as
    // the page follows the link (a link is good once).
    void authorizeOnTwitterAs(const std::string& choice, std::string* requestToken = nullptr,
                              std::string* verifier = nullptr) {
        std::shared_ptr<ui::WebView> page;
        ASSERT_TRUE(waitFor([&] {
            page = webViewIn(window);
            return page && linkNamed(*page, choice) >= 0;
        })) << "no link "
            << choice;
        advance(1);
        ui::View::layoutPendingViews();
        const auto link = static_cast<std::size_t>(linkNamed(*page, choice));
        std::shared_ptr<NotingDelegate> noting;
        if (requestToken || verifier) {
            const std::string allow = page->document().links()[link].href;
            const auto token = allow.find("oauth_token=");
            ASSERT_NE(token, std::string::npos) << allow;
            if (requestToken)
                *requestToken = allow.substr(token + 12, allow.find('&', token) - token - 12);
            noting = std::make_shared<NotingDelegate>(page->delegate());
            page->setDelegate(noting);
        }
        const auto where = page->pointOfLink(link);
        ASSERT_TRUE(where);
        window->tap(page->convertPointToView(*where, nullptr));
        if (verifier) {
            std::string back;
            ASSERT_TRUE(waitFor([&] {
                for (const auto& url : noting->noted) {
                    if (url.find("oauth_verifier=") != std::string::npos)
                        back = url;
                }
                return !back.empty();
            }));
            const auto at = back.find("oauth_verifier=");
            *verifier = back.substr(at + 15, back.find('&', at) - at - 15);
        }
    }
    // In the browser the program sent to Facebook's dialog, presses the button that reads
    // `choice` (posting its form from the dialog's page); the address the dialog sends the
    // browser back to is returned. The browser holds nothing of the world's.
    void answerOfFacebookDialog(const std::string& choice, std::string* answer) {
        ASSERT_TRUE(waitFor([&] { return !browserAsked.empty(); }));
        const std::string base = world->service->baseURL();
        const std::string asked = browserAsked.back();
        ASSERT_EQ(asked.rfind(base + "/facebook/dialog/oauth?", 0), 0u) << asked;
        localservicetest::Client browser(world->service->port());
        auto dialog = browser.get(asked.substr(base.size()));
        ASSERT_EQ(dialog.status, 200) << dialog.body;
        const auto form = formWithButton(dialog.body, choice);
        ASSERT_FALSE(form.action.empty()) << "no button " << choice << " in " << dialog.body;
        auto back = browser.post(form.action, form.fields, {{"Origin", base}});
        ASSERT_EQ(back.status, 303) << back.body;
        ASSERT_EQ(back.location.rfind("fblirvanelocal://authorize/?code=", 0), 0u) << back.location;
        *answer = back.location;
    }
    // The program shows whose account it received, for the person to confirm, who does.
    void confirmFacebookAccount() {
        ASSERT_TRUE(waitFor([] { return KVTCustomAlertView::currentAlertView() != nullptr; }));
        advance(1);
        const auto ok = foundation::localizedString("ALERT_BUTTON_OK");
        ASSERT_TRUE(find(ok)) << "the confirmation of the account";
        ASSERT_TRUE(tapOn(ok));
        advance(1);
    }
    // The dialog answered with `choice`, its answer handed to the program, the account
    // confirmed.
    void continueOnFacebookAs(const std::string& choice) {
        std::string answer;
        ASSERT_NO_FATAL_FAILURE(answerOfFacebookDialog(choice, &answer));
        EXPECT_TRUE(ui::Application::sharedApplication().openURLFromOutside(answer, std::nullopt));
        ASSERT_NO_FATAL_FAILURE(confirmFacebookAccount());
    }

    // From the suggestions the sign-up shows to the member's own timeline on Home.
    void finishOnHome() {
        using foundation::localizedString;
        // What the person was shown on the way, should the sign-up not end.
        std::string seen;
        ASSERT_TRUE(waitFor([&seen] {
            if (ui::ProgressOverlay::isVisible())
                seen += ui::ProgressOverlay::sharedView()->status().value_or("(spinner)") + "|";
            return LRVAccountManager::currentAccount().isSNSUser();
        })) << "shown: "
            << seen;
        ASSERT_TRUE(waitFor([] { return KVTCustomAlertView::currentAlertView() != nullptr; }));
        advance(1);
        ASSERT_TRUE(tapOn(localizedString("SNSWELCOME_BULKFOLLOW_CUSTOMALERT_BTN_TEXT")));
        advance(1);
        ASSERT_TRUE(tapOn(localizedString("SNSWELCOME_BULKFOLLOW_FINISH_BUTTON")));
        ASSERT_TRUE(waitFor([&] {
            return home()->viewControllers().size() == 1 &&
                   LRVRegistrationNavigationController::shownNavigationController() == nullptr;
        }));
        advance(1);
        ASSERT_TRUE(std::dynamic_pointer_cast<TimelineViewController>(home()->topViewController()));
    }
    // The member on this phone is the identity the network's sign-in page made.
    void expectMemberOf(const std::string& network) {
        auto& account = LRVAccountManager::currentAccount();
        ASSERT_TRUE(account.isSNSUser());
        const std::int64_t member = account.SNSIdentifier().value_or(0);
        const auto identity =
            db().text("SELECT identity FROM network_sessions WHERE network = ?", {network});
        ASSERT_TRUE(identity) << network;
        EXPECT_EQ(db().text("SELECT " + network + "_id FROM members WHERE id = ?", {member}),
                  identity);
    }

    // A new member joins with Facebook from the first screen and arrives on Home: who she
    // is on the service, `member`, and on Facebook, `name`.
    void joinWithFacebook(std::int64_t& member, std::string& name) {
        world->signUp("Bob");
        ASSERT_NO_FATAL_FAILURE(launch());
        ASSERT_TRUE(tapOn(foundation::localizedString("ROM_HOME_BUTTON_TITLE_FACEBOOK")));
        ASSERT_NO_FATAL_FAILURE(continueOnFacebookAs("Continue as a new Facebook member"));
        ASSERT_NO_FATAL_FAILURE(finishOnHome());
        member = LRVAccountManager::currentAccount().SNSIdentifier().value_or(0);
        name = db().text("SELECT facebook_name FROM members WHERE id = ?", {member}).value_or("");
        ASSERT_FALSE(name.empty());
    }

    // Settings, Account, "Log out / change user", and the alert's "Log out", as the person
    // taps them from the More tab.
    void logOut() {
        ASSERT_TRUE(tapOn(foundation::localizedString("SNS_TAB_MENU_OTHER")));
        ASSERT_TRUE(waitFor([&] {
            return find(foundation::localizedString("SETTINGSNS_SETTING_TITLE")) != nullptr;
        }));
        ASSERT_TRUE(tapOn(foundation::localizedString("SETTINGSNS_SETTING_TITLE")));
        ASSERT_TRUE(waitFor([&] {
            return find(foundation::localizedString("SETTINGSNS_ACCOUNT_TITLE")) != nullptr;
        }));
        ASSERT_TRUE(tapOn(foundation::localizedString("SETTINGSNS_ACCOUNT_TITLE")));
        ASSERT_TRUE(waitFor(
            [&] { return find(foundation::localizedString("LOGOUT_CHANGE_USER")) != nullptr; }));
        // The screen has slid in and loaded the account, as a person sees before tapping.
        advance(1);
        ASSERT_TRUE(waitFor([] { return !ui::ProgressOverlay::isVisible(); }));
        ASSERT_TRUE(tapOn(foundation::localizedString("LOGOUT_CHANGE_USER")));
        ASSERT_TRUE(waitFor([] { return KVTCustomAlertView::currentAlertView() != nullptr; }));
        advance(1);
        ASSERT_TRUE(tapOn(foundation::localizedString("LOGOUT_ALERT_BUTTON_LOGOUT")));
        ASSERT_TRUE(waitFor([] { return LRVAccountManager::currentAccount().isROMUser(); }));
        advance(5);
    }
    // Back on Home, the first screen's button of the network.
    void tapNetworkButton(const std::string& key) {
        ASSERT_TRUE(tapOn(foundation::localizedString("SNS_TAB_MENU_HOME")));
        ASSERT_TRUE(waitFor([&] { return find(foundation::localizedString(key)) != nullptr; }))
            << "the first screen's " << key;
        advance(1);
        ASSERT_TRUE(tapOn(foundation::localizedString(key)));
    }
    // The share screen, as the editor's Finish pushes it onto the camera's screens, with a
    // photo: the camera opened from its tab, filming a pattern.
    std::shared_ptr<LRVShareViewController> openShare() {
        media::CaptureDevice::setDevices({std::make_shared<media::CaptureDevice>(
            "pattern:back", "Back Camera", media::CaptureDevicePosition::Back,
            std::make_shared<media::PatternCameraSource>(160, 120))});
        if (!tapOn("Camera"))
            return nullptr;
        advance(1);
        auto camera =
            std::dynamic_pointer_cast<ui::NavigationController>(window->rootViewController());
        auto storyboard = ui::Storyboard::storyboardWithName(ShareHandOvers::kStoryboardName);
        auto share = std::dynamic_pointer_cast<LRVShareViewController>(
            storyboard->instantiateViewControllerWithIdentifier(ShareHandOvers::kShareIdentifier));
        if (!camera || !share)
            return nullptr;
        graphics::Image photo(64, 64, std::vector<std::uint8_t>(64 * 64 * 4, 180));
        if (!ScreenHandOver::give(*share, SharePhotoHandOver{photo}))
            return nullptr;
        camera->pushViewController(share, true);
        advance(1);
        waitFor([] { return !ui::ProgressOverlay::isVisible(); });
        ui::View::layoutPendingViews();
        return share;
    }
    // The error the progress overlay shows, once it shows one (empty when it never does).
    std::string errorShown(std::source_location caller = std::source_location::current()) {
        std::optional<std::string> said;
        waitFor(
            [&said] {
                if (ui::ProgressOverlay::isVisible() &&
                    ui::ProgressOverlay::sharedView()->kind() == ui::ProgressOverlayKind::Error)
                    said = ui::ProgressOverlay::sharedView()->status().value_or("");
                return said.has_value();
            },
            caller);
        return said.value_or("");
    }
    // What the person sees besides the screen, should a step not end.
    std::string shown() {
        std::string seen =
            "posts " + std::to_string(db().integer("SELECT COUNT(*) FROM posts").value_or(-1));
        if (auto alert = KVTCustomAlertView::currentAlertView())
            seen += ", alert " + alert->message().value_or("");
        if (ui::ProgressOverlay::isVisible())
            seen += ", overlay " + ui::ProgressOverlay::sharedView()->status().value_or("busy");
        if (webViewIn(window))
            seen += ", a web page";
        return seen;
    }
    // The share screen's own button: the bar sliding away may still show a title of the
    // same word.
    void tapShareButton(LRVShareViewController& share) {
        auto button =
            share.view()->viewWithAccessibilityLabel(foundation::localizedString("C_POST_SHARE"));
        ASSERT_TRUE(button);
        window->tap(centreOf(*button));
    }

    std::vector<std::string> browserAsked;
};

}  // namespace localservicetest

// A new user joins with Twitter or with Facebook from the first screen, against the local
// world's stand-in networks: through their sign-in pages, as a person does (Twitter's in the
// application's web page, Facebook's in the browser, which hands the program its callback),
// and arrives on Home as a member.

#include <gtest/gtest.h>

#include "JourneyFixture.h"
#include "app/service/LRVAccountManager.h"
#include "app/service/LRVUserAccount.h"
#include "app/social/LRVRegistrationNavigationController.h"
#include "app/timeline/TimelineViewController.h"
#include "app/uikit/KVTCustomAlertView.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Localization.h"
#include "platform/kits/DesktopHandoff.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/WebView.h"
#include "support/ChildProcess.h"

namespace {

using foundation::localizedString;

// The link of a page whose text is `text`; -1 when there is none.
long linkNamed(const ui::WebView& page, const std::string& text) {
    const auto& links = page.document().links();
    for (std::size_t i = 0; i < links.size(); ++i) {
        if (links[i].text.find(text) != std::string::npos)
            return static_cast<long>(i);
    }
    return -1;
}

std::shared_ptr<ui::WebView> webViewIn(const std::shared_ptr<ui::View>& view) {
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

class SocialSignUpJourneyTest : public localservicetest::JourneyFixture {
  protected:
    void SetUp() override {
        JourneyFixture::SetUp();
        // The outside networks are the local world's stand-ins, as scripts/run sets them.
        auto& config = foundation::Config::shared();
        const std::string base = world->service->baseURL();
        config.set("facebook.appID", "lirvanelocal");
        config.set("facebook.baseURL", base + "/facebook/");
        config.set("facebook.dialogBaseURL", base + "/facebook/");
        config.set("twitter.baseURL", base + "/twitter/");
        config.set("twitter.consumerKey", "lirvane-local");
        config.set("twitter.consumerSecret", "lirvane-local-secret");
        // The browser: what the program hands the desktop, kept for the test to follow.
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
    // From the suggestions the sign-up shows to the member's own timeline on Home.
    void finishOnHome() {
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
    std::vector<std::string> browserAsked;
};

TEST_F(SocialSignUpJourneyTest, ANewUserJoinsWithTwitterThroughItsSignInPage) {
    world->signUp("Bob");
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_TRUE(tapOn(localizedString("ROM_HOME_BUTTON_TITLE_TWITTER")));

    // Twitter's page opens in the application; its link agrees.
    std::shared_ptr<ui::WebView> page;
    ASSERT_TRUE(waitFor([&] {
        page = webViewIn(window);
        return page && linkNamed(*page, "Authorize app") >= 0;
    }));
    advance(1);
    ui::View::layoutPendingViews();
    const auto where =
        page->pointOfLink(static_cast<std::size_t>(linkNamed(*page, "Authorize app")));
    ASSERT_TRUE(where);
    window->tap(page->convertPointToView(*where, nullptr));

    ASSERT_NO_FATAL_FAILURE(finishOnHome());
    expectMemberOf("twitter");
    EXPECT_TRUE(browserAsked.empty()) << browserAsked.front();
}

TEST_F(SocialSignUpJourneyTest, ANewUserJoinsWithFacebookThroughTheBrowser) {
    world->signUp("Bob");
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_TRUE(tapOn(localizedString("ROM_HOME_BUTTON_TITLE_FACEBOOK")));
    ASSERT_TRUE(waitFor([&] { return !browserAsked.empty(); }));

    // The browser shows the dialog, follows its link and is sent back to the program.
    const std::string base = world->service->baseURL();
    ASSERT_EQ(browserAsked.front().rfind(base + "/facebook/dialog/oauth?", 0), 0u)
        << browserAsked.front();
    auto dialog = world->get(browserAsked.front().substr(base.size()));
    ASSERT_EQ(dialog.status, 200) << dialog.body;
    const std::string marker = "\">Continue as a new Facebook member</a>";
    const auto end = dialog.body.find(marker);
    ASSERT_NE(end, std::string::npos) << dialog.body;
    const auto start = dialog.body.rfind("href=\"", end) + 6;
    std::string agree = dialog.body.substr(start, end - start);
    for (auto at = agree.find("&amp;"); at != std::string::npos; at = agree.find("&amp;"))
        agree.replace(at, 5, "&");
    auto back = world->get(agree);
    ASSERT_EQ(back.status, 303) << back.body;
    ASSERT_EQ(back.location.rfind("fblirvanelocal://authorize/#", 0), 0u) << back.location;
    EXPECT_TRUE(
        ui::Application::sharedApplication().openURLFromOutside(back.location, std::nullopt));
    // The program shows whose account it received, for the person to confirm.
    ASSERT_TRUE(waitFor([] { return KVTCustomAlertView::currentAlertView() != nullptr; }));
    advance(1);
    ASSERT_TRUE(find(localizedString("ALERT_BUTTON_OK"))) << "the confirmation of the account";
    ASSERT_TRUE(tapOn(localizedString("ALERT_BUTTON_OK")));
    advance(1);

    ASSERT_NO_FATAL_FAILURE(finishOnHome());
    expectMemberOf("facebook");
}

}  // namespace

// A network that cannot be reached, or is not configured, tells the person so.
TEST_F(SocialSignUpJourneyTest, ASignUpThatCannotReachItsNetworkSaysSo) {
    struct Case {
        const char* button;
        const char* key;
        std::string value;
    };
    const Case cases[] = {
        {"ROM_HOME_BUTTON_TITLE_TWITTER", "twitter.baseURL", testsupport::refusedURL() + "/"},
        {"ROM_HOME_BUTTON_TITLE_FACEBOOK", "facebook.appID", ""},
    };
    ASSERT_NO_FATAL_FAILURE(launch());
    for (const auto& [button, key, value] : cases) {
        foundation::Config::shared().set(key, value);
        ASSERT_TRUE(tapOn(localizedString(button))) << button;
        std::optional<std::string> said;
        ASSERT_TRUE(waitFor([&said] {
            if (ui::ProgressOverlay::isVisible() &&
                ui::ProgressOverlay::sharedView()->kind() == ui::ProgressOverlayKind::Error)
                said = ui::ProgressOverlay::sharedView()->status();
            return said.has_value();
        })) << button;
        EXPECT_FALSE(said->empty()) << button;
        advance(5);
    }
    EXPECT_TRUE(browserAsked.empty());
    EXPECT_FALSE(LRVAccountManager::currentAccount().isSNSUser());
}

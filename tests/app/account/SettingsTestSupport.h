#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "AccountScreensTestSupport.h"
#include "app/account/AccountPorts.h"
#include "app/account/AccountScenes.h"
#include "app/service/LRVAccountTestSupport.h"
#include "app/shell/AccountPortAdapters.h"
#include "app/shell/LRVStoryboards.h"
#include "app/uikit/BaseScreenSupport.h"
#include "platform/display/Screenshot.h"
#include "platform/kits/MixiClient.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "support/Screenshots.h"

namespace settingstest {

// The settings screens over a navigation stack in the window, the member's settings held
// by the stand-in service (settings, public-ID check and update) and the product site's
// pages on the stand-in.
class SettingsFixture : public accountscreens::ScreenFixture {
  protected:
    void SetUp() override {
        // The base set-up goes first because the lines below use the window and the service. The
        // scenes are registered before a test can ask for one by name.
        ScreenFixture::SetUp();
        LRVStoryboards::registerScenes();
        AccountScenes::registerScenes(AccountPortAdapters::make());
        // An empty screen at the root, so that a pushed settings screen has something beneath it
        // to go back to.
        home = std::make_shared<ui::ViewController>();
        navigation = std::make_shared<ui::NavigationController>(home);
        window->setRootViewController(navigation);
        foundation::Config::shared().set("site.baseURL", service->url("/site"));
        service->route("GET", "/site/",
                       testsupport::CannedResponse::text("<p>ok</p>", "text/html"));
        const std::string prefix = testsupport::StandInAccounts::prefix();
        // The handlers capture the fixture and not its values, so a refusal or settings changed
        // during a test apply from the next request on. A refusal wins over the settings.
        service->route("GET", prefix + "/settings/get/v1/*", [this](const auto&) {
            std::lock_guard lock(mutex);
            if (!refusal.empty())
                return failure(refusal);
            return testsupport::CannedResponse::json(Json{{"status", 1}, {"settings", settings}});
        });
        service->route("POST", prefix + "/settings/update/v2",
                       [this](const testsupport::RecordedRequest& request) {
                           std::lock_guard lock(mutex);
                           if (!updateRefusal.empty())
                               return failure(updateRefusal);
                           // Only the keys present in the form are changed; the others keep their
                           // values. Form values are text, so "2" is stored as the number 2, and
                           // text that does not start with a number makes std::stoll throw.
                           for (const char* key : {"pushLikeType", "pushCommentType",
                                                   "pushFollowType", "openLirvaneIdType"}) {
                               if (auto value = request.formValue(key))
                                   settings[key] = std::stoll(*value);
                           }
                           if (auto name = request.formValue("lirvaneId"))
                               settings["lirvaneId"] = *name;
                           // Answers with all the settings after the merge, not just the ones that
                           // were sent.
                           return testsupport::CannedResponse::json(
                               Json{{"status", 1}, {"settings", settings}});
                       });
        service->route("POST", prefix + "/accounts/uniqueCheck/v1",
                       [this](const testsupport::RecordedRequest& request) {
                           std::lock_guard lock(mutex);
                           // A form without the field gives an empty optional, which equals no
                           // string, so such a request passes even while takenID is still empty.
                           // With takeID("hana"), the ID "hana" gets err.005 and "hana2" is
                           // accepted.
                           if (request.formValue("lirvaneId") == takenID)
                               return failure("err.005");
                           return testsupport::CannedResponse::json(Json{{"status", 1}});
                       });
    }
    void TearDown() override {
        // The fixture lets go of its screens before the base tears down what it set up.
        navigation.reset();
        home.reset();
        ScreenFixture::TearDown();
    }

    // For "err.005" the body is {"status": 0, "error": {"code": "err.005"}}; the handlers above
    // answer status 1 when they accept.
    static testsupport::CannedResponse failure(const std::string& code) {
        return testsupport::CannedResponse::json(Json{{"status", 0}, {"error", {{"code", code}}}});
    }
    // A member signed in whose service settings are `values`.
    void signInMember(Json values) {
        {
            // The settings are in place before the sign-in, so a request it sets off finds them.
            // The inner block frees the lock first: the mutex is not recursive, and a handler that
            // needs it would otherwise have to wait.
            std::lock_guard lock(mutex);
            settings = std::move(values);
        }
        accounttest::becomeMember(accounts->addMember({.displayName = "Me"}));
    }
    // Returns a copy made under the lock, so a test can examine it while requests go on.
    Json serviceSettings() {
        std::lock_guard lock(mutex);
        return settings;
    }
    // Stays in force for later reads of the settings until it is set again; an empty code ends it.
    // Updates are not affected.
    void refuseSettings(const std::string& code) {
        std::lock_guard lock(mutex);
        refusal = code;
    }
    // A refused update returns before the form is read, so serviceSettings still shows the old
    // values afterwards.
    void refuseUpdates(const std::string& code) {
        std::lock_guard lock(mutex);
        updateRefusal = code;
    }
    void takeID(const std::string& identifier) {
        std::lock_guard lock(mutex);
        takenID = identifier;
    }
    // Matches any part of the path and counts from the service's whole record: "staff" counts
    // "/site/staff_credit/". A short piece of text may count more requests than intended.
    std::size_t requestsTo(const std::string& path) {
        std::size_t count = 0;
        for (const auto& request : service->requests()) {
            if (request.path.find(path) != std::string::npos)
                ++count;
        }
        return count;
    }

    // Pushes a new screen of the scene (a navigation scene gives its top screen).
    template <class Screen>
    std::shared_ptr<Screen> push(const std::string& storyboard, const std::string& identifier,
                                 bool settle = true) {
        auto made = BaseScreenSupport::instantiate(storyboard, identifier);
        if (auto container = std::dynamic_pointer_cast<ui::NavigationController>(made)) {
            made = container->topViewController();
            // Takes the screen out of the container it came in, since it is about to join the
            // fixture's own stack. The pointer in made keeps it alive meanwhile.
            container->setViewControllers({}, false);
        }
        // A scene of another class gives null, and nothing is pushed.
        auto screen = std::dynamic_pointer_cast<Screen>(made);
        if (!screen)
            return nullptr;
        // Set before the push, so it already holds when the screen appears.
        BaseScreenSupport::setTransNavi(*screen, true);
        navigation->pushViewController(screen, false);
        if (settle)
            advance(0.5);
        return screen;
    }
    std::shared_ptr<ui::ViewController> top() const { return navigation->topViewController(); }

    // How far below the navigation bar's bottom the list's first row starts, in window points
    // (negative: the bar covers part of it).
    double firstRowBelowTheBar(ui::TableView& table) {
        // Positions are read only after pending layout is done. With a bar from 20 to 64, a row
        // starting at 64 gives 0 and one starting at 50 gives -14. A table with no first cell
        // gives minus the bar's height, as if the bar covered a row of that height.
        window->layoutIfNeeded();
        auto bar = navigation->navigationBar();
        const ui::Rect barArea = bar->convertRectToView(bar->bounds(), window.get());
        auto first = table.cellForRowAtIndexPath(ui::IndexPath::indexPathForRow(0, 0));
        if (!first)
            return -barArea.size.height;
        const ui::Rect row = first->convertRectToView(first->bounds(), window.get());
        return row.origin.y - (barArea.origin.y + barArea.size.height);
    }

    // The mixi client's settings; its authorisation pages are handed to the desktop.
    void useMixi() {
        auto& config = foundation::Config::shared();
        config.set("mixi.clientID", "client-id-1");
        config.set("mixi.clientSecret", "client-secret-1");
        config.set("mixi.authorizeURL", "https://auth.test/connect_authorize");
        service->route("POST", "/mixi/token",
                       testsupport::CannedResponse::json({{"access_token", "a"},
                                                          {"refresh_token", "r"},
                                                          {"expires_in", 900},
                                                          {"scope", "r_profile w_photo"}}));
        service->route("GET", "/mixi/people/@me/@self",
                       testsupport::CannedResponse::json({{"entry", {{"displayName", "Taro"}}}}));
    }
    // The browser comes back from the authorisation page handed last: authorised (the
    // user "Taro") or refused.
    bool mixiReturns(bool authorised) {
        // No page has been handed over, so there is nothing to return from.
        if (handedURL.empty())
            return false;
        // The state sent in the authorisation address must come back unchanged, as OAuth uses it
        // to tie the answer to its request. An address ending in "?state=abc" leads to a return
        // with "?code=c&state=abc".
        std::string state;
        for (const auto& [key, value] :
             net::FormURLEncoding::parseQueryString(handedURL.substr(handedURL.find('?') + 1))) {
            if (key == "state")
                state = value;
        }
        // Each handed page can be answered once; a second call returns false until another page is
        // handed over.
        handedURL.clear();
        auto& client = kits::MixiClient::shared();
        return client.handleOpenURL(
            client.redirectURL() + (authorised ? "?code=c&state=" : "?error=access_denied&state=") +
            state);
    }

    // Taps the row showing `label` in a table of the window.
    bool tapRow(const std::string& label) { return tapOn(label); }

    // Layout is finished first so the capture does not show stale positions. The picture is taken
    // at scale 2 and looked up under "account/".
    bool matches(const std::string& name) {
        window->layoutIfNeeded();
        return testsupport::matchesScreenshot(display::Screenshot::capture(*window, 2),
                                              "account/" + name);
    }

    std::shared_ptr<ui::ViewController> home;
    std::shared_ptr<ui::NavigationController> navigation;
    // Guards the settings, both refusals and the taken ID below, which the tests and the route
    // handlers share. Use the helpers rather than touching those fields directly while requests
    // may be running.
    std::mutex mutex;
    Json settings = Json::object();
    std::string refusal;
    std::string updateRefusal;
    std::string takenID;
};

}  // namespace settingstest

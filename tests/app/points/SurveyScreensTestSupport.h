/*
 * Fixture for tests that show a screen, feed it replies and look at the result. A test scripts
 * replies with `answer`, shows the screen with `present`, then polls with `waitFor` until the
 * state it needs is there. What the screen sent is read back through `requestsTo`, and what it
 * shows through `overlayState` and `matches`. The language, the overlay and the appearance are set
 * through shared objects or static calls, so `SetUp` and `TearDown` bracket them around each test.
 */
#pragma once

// The shop questionnaire screens under test: a member, a seller of the shop, one of its
// products, the stand-in service and a window whose root presents the screens.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "PointsTestSupport.h"
#include "app/points/LRVHookProduct.h"
#include "app/service/LRVAccountManager.h"
#include "app/service/LRVAccountTestSupport.h"
#include "app/service/LRVApplicationMetadata.h"
#include "app/service/LRVMutableUserAccount.h"
#include "app/service/LRVUserAccount.h"
#include "app/uikit/KVTCustomAlertView.h"
#include "app/uikit/UIViewController+LRVUtilities.h"
#include "platform/display/Screenshot.h"
#include "platform/foundation/Config.h"
#include "platform/ui/Appearance.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressOverlay.h"
#include "support/Screenshots.h"
#include "support/StandInService.h"

namespace surveytest {

constexpr std::int64_t kSeller = 9;
constexpr std::int64_t kMember = 5;

class SurveyFixture : public uikittest::WindowFixture {
  protected:
    void SetUp() override {
        WindowFixture::SetUp();
        service.useForAllEndpoints();
        accounttest::becomeMember(kMember);
        setLanguage("en");
        // The list holds 9 and not the signed-in member 5, so the member is not among the sellers.
        // The product below belongs to the same 9.
        LRVApplicationMetadata::sharedInstance().userDefaults().setValue(Json::array({kSeller}),
                                                                         "sellerUserIDs");
        uikittest::launchAppearance();
        product = LRVHookProduct::productWithID(
            "p-1", kSeller,
            Json{{"productId", "p-1"}, {"productType", 1}, {"name", "Tote bag"}, {"sortNo", 1}});
        // A fatal failure in SetUp makes GoogleTest skip the test body, so tests may use `product`
        // without checking it.
        ASSERT_TRUE(product);
    }
    void TearDown() override {
        // The overlay is reached through static calls and not owned by the fixture. It is
        // dismissed, and time moved on, while the window still exists.
        ui::ProgressOverlay::dismiss();
        advance(5);
        ui::Appearance::reset();
        WindowFixture::TearDown();
    }

    // The device language of the account and of the texts.
    static void setLanguage(const std::string& code) {
        LRVAccountManager::currentAccount().updateAccountWithTransactionIgnoreErrors(
            [&](LRVMutableUserAccount& m) { m.setDeviceLanguageCode(code); });
        foundation::Config::shared().set("languages", code);
        // Any code but "ja" gets the English locale: "fr" would set languages to "fr" and locale
        // to "en_US".
        foundation::Config::shared().set("locale", code == "ja" ? "ja_JP" : "en_US");
    }

    // Shows `screen` in a light navigation controller presented by the root, as the
    // limited-products tab and the mail link do.
    std::shared_ptr<ui::NavigationController> present(
        const std::shared_ptr<ui::ViewController>& screen) {
        auto navigation = LRVUtilities::wrapInLightNavigationController(screen);
        root->presentViewController(navigation, false);
        advance(1);
        return navigation;
    }

    // Answers `path` of the shop service (below "/service") with `body`, status 1 added.
    void answer(const std::string& method, const std::string& path, Json body, int status = 200) {
        // A body that brings its own status keeps it, so {"status": 0} scripts a refusal; arrays
        // pass unchanged. The HTTP status is the separate last argument.
        if (body.is_object() && !body.contains("status"))
            body["status"] = 1;
        service.route(method, "/service" + path, testsupport::CannedResponse::json(body, status));
    }
    std::vector<testsupport::RecordedRequest> requestsTo(const std::string& path) const {
        std::vector<testsupport::RecordedRequest> found;
        for (auto& request : service.requests()) {
            // The whole path must match, so one with a further segment or a trailing slash is not
            // found.
            if (request.path == "/service" + path)
                found.push_back(request);
        }
        return found;
    }
    bool waitFor(const std::function<bool()>& done,
                 std::source_location caller = std::source_location::current()) {
        // `caller` is a default argument, so it names the line of the test that waits and not this
        // one.
        return runUntil(done, testsupport::kHangGuardSeconds, caller);
    }

    // The overlay as the user sees it.
    static std::string overlayState() {
        if (!ui::ProgressOverlay::isVisible())
            return "hidden";
        auto overlay = ui::ProgressOverlay::sharedView();
        const char* kind = overlay->kind() == ui::ProgressOverlayKind::Busy      ? "busy"
                           : overlay->kind() == ui::ProgressOverlayKind::Success ? "success"
                                                                                 : "error";
        // A status text follows the kind after a colon, as in "busy: Sending"; without one the
        // kind stands alone.
        return std::string(kind) + (overlay->status() ? ": " + *overlay->status() : "");
    }

    bool matches(const std::string& name) {
        // Pending layout is done first, so that the picture shows the final frames.
        window->layoutIfNeeded();
        return testsupport::matchesScreenshot(display::Screenshot::capture(*window, 2),
                                              "points/" + name);
    }

    testsupport::StandInService service;
    std::shared_ptr<LRVHookProduct> product;
};

}  // namespace surveytest

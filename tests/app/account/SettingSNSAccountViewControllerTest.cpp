// The account settings of a member: loading, the mail magazine, the network links, the
// e-mail, refresh and public ID rows, and logout.

#include "app/account/SettingSNSAccountViewController.h"

#include <gtest/gtest.h>

#include "SettingsTestSupport.h"
#include "app/account/SettingMailCheckViewController.h"
#include "app/social/LRVTwitterAuthViewController.h"
#include "app/social/MixiShareHelper.h"
#include "app/uikit/KVTAlertButton.h"
#include "platform/foundation/Localization.h"
#include "platform/graphics/TextLayout.h"
#include "platform/kits/FacebookSession.h"
#include "platform/ui/Label.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TableViewCell.h"
#include "support/FacebookBrowser.h"

namespace {

using foundation::localizedString;
using testsupport::CannedResponse;
using testsupport::RecordedRequest;
using Text = std::optional<std::string>;

// Stands in for the account service: the routes set up here answer from the fields at the end of
// the class, and the writing routes change those fields. A test thus chooses the state through
// open() or a field, acts on the screen, and then checks the requests, stamps, overlay and rows.
class SettingSNSAccountTest : public settingstest::SettingsFixture {
  protected:
    void SetUp() override {
        // The base class comes first, because the routes below are added to the service it
        // provides.
        SettingsFixture::SetUp();
        useMixi();
        const std::string prefix = testsupport::StandInAccounts::prefix();
        service->route("GET", prefix + "/accounts/getLinkid/v1/*", [this](const auto&) {
            std::lock_guard lock(mutex);
            // A code in linkRefusal turns loading into a failure with that code. While it is
            // empty, the current links are returned.
            if (!linkRefusal.empty())
                return failure(linkRefusal);
            // A copy, so that the status added for the answer does not end up among the stored
            // links.
            Json body = links;
            body["status"] = 1;
            return CannedResponse::json(body);
        });
        service->route("GET", prefix + "/ridds/getStatus/v1/*", [this](const auto&) {
            std::lock_guard lock(mutex);
            // One flag drives both the e-mail and the questionnaire status, so the tests know only
            // two states: both done or neither.
            return CannedResponse::json(Json{{"status", 1},
                                             {"userStatus", 1},
                                             {"emailStatus", surveyDone ? 1 : 0},
                                             {"questionnaireStatus", surveyDone ? 1 : 0}});
        });
        service->route("GET", prefix + "/ridds/getMmStatus/v1/*", [this](const auto&) {
            std::lock_guard lock(mutex);
            return CannedResponse::json(Json{{"status", 1}, {"lirvaneMmKbn", magazine}});
        });
        service->route("POST", prefix + "/ridds/setMmStatus/v1", [this](const RecordedRequest& r) {
            std::lock_guard lock(mutex);
            // A refused write returns before the stored code is touched, so the service still
            // holds the old value.
            if (refuseMagazine)
                return failure("err.777");
            // The written code is kept, and a later read of the status returns it. A request
            // without the field stores an empty text.
            magazine = r.formValue("lirvaneMmKbn").value_or("");
            return CannedResponse::json(Json{{"status", 1}, {"lirvaneMmKbn", magazine}});
        });
        service->route("POST", prefix + "/accounts/modify/v1", [this](const RecordedRequest& r) {
            std::lock_guard lock(mutex);
            // Only keys present in the request are taken over; the others keep their value. A link
            // made on the screen is therefore reported when the link data is loaded again.
            for (const char* key : {"facebookId", "facebookName", "facebookToken"}) {
                if (auto value = r.formValue(key))
                    links[key] = *value;
            }
            return CannedResponse::json(Json{{"status", 1}});
        });
        service->route("POST", prefix + "/accounts/releaseFacebook/v1", [this](const auto&) {
            std::lock_guard lock(mutex);
            // Only the ID is removed. The name and the token stay in the stored data.
            links.erase("facebookId");
            return CannedResponse::json(Json{{"status", 1}});
        });
        // Registered with and without the slash at the end, so that both spellings get the same
        // answer.
        for (const char* path : {"/accounts/logout/v1/", "/accounts/logout/v1"}) {
            service->route("POST", prefix + path, [this](const auto&) {
                std::lock_guard lock(mutex);
                return logoutAnswer.empty() ? CannedResponse::json(Json{{"status", 1}})
                                            : failure(logoutAnswer);
            });
        }
    }

    // The member signed in, the service's link data and questionnaire state.
    std::shared_ptr<SettingSNSAccountViewController> open(Json linked = Json::object(),
                                                          bool survey = false,
                                                          Json magazineCode = "0") {
        {
            // The lock is held only for this block. push() below starts the loading, and the
            // handlers answering it take the same mutex, so holding it any longer could block
            // them.
            std::lock_guard lock(mutex);
            links = std::move(linked);
            links["displayName"] = "Me";
            surveyDone = survey;
            magazine = std::move(magazineCode);
        }
        // Signs in only when no member is signed in. Repeated calls in a loop keep the member, and
        // a call after a logout creates one again.
        if (account().isROMUser())
            signInMember(Json::object());
        auto screen = push<SettingSNSAccountViewController>(
            SettingSNSAccountViewController::kStoryboardName,
            SettingSNSAccountViewController::kNavigationIdentifier, false);
        // Loading starts with the push itself, so the overlay must be busy before anything has
        // been waited for.
        EXPECT_EQ(overlayState(), "busy");
        settle();
        return screen;
    }
    // Waits for the overlay to go, then lets a second pass and lays the window out, so that the
    // rows have their final frames. The result of the wait is not checked here; a load that never
    // ends shows up in the checks of the calling test.
    void settle() {
        waitFor([] { return !ui::ProgressOverlay::isVisible(); });
        advance(1);
        window->layoutIfNeeded();
    }
    // The address is returned as the service does it: as the username of a JSON text enciphered
    // into `verify`. An empty address stands for a member without a registered one. A later call
    // replaces the answer of an earlier one.
    void answerVerifiedAddress(const std::string& address) {
        Json plain{
            {"timestamp", "1"}, {"username", address}, {"password", ""}, {"type", "response"}};
        service->route(
            "POST", testsupport::StandInAccounts::prefix() + "/verifyEmails/getStatus/v1",
            CannedResponse::json(Json{
                {"status", 1},
                {"verify", accounttest::encipher(plain.dump(), accounttest::kEmergencyToken)}}));
    }
    std::shared_ptr<ui::TableViewCell> cellAt(SettingSNSAccountViewController& screen, long row,
                                              long section) {
        return screen.tableView()->cellForRowAtIndexPath(
            ui::IndexPath::indexPathForRow(row, section));
    }
    std::shared_ptr<ui::Switch> switchAt(
        SettingSNSAccountViewController& screen, long row,
        long section = SettingSNSAccountViewController::kNetworkSection) {
        auto cell = cellAt(screen, row, section);
        // Null when there is no cell or when its accessory is something other than a switch, so a
        // caller that is not sure of the row has to check.
        return cell ? std::dynamic_pointer_cast<ui::Switch>(cell->accessoryView()) : nullptr;
    }
    // Taps the middle of the switch through the window, as a finger would, instead of setting its
    // value. The rows must be laid out by then, which settle() sees to.
    void flip(SettingSNSAccountViewController& screen, long row,
              long section = SettingSNSAccountViewController::kNetworkSection) {
        auto control = switchAt(screen, row, section);
        ASSERT_TRUE(control);
        window->tap(centreOf(*control));
    }
    // Presses the button of the alert on screen titled by `key`'s text.
    bool press(const char* key) { return pressAlertButton(localizedString(key)); }
    // The titles in the order the alert holds its buttons, so a comparison covers the order too.
    // Without an alert the list is empty.
    std::vector<std::string> alertButtons() {
        std::vector<std::string> titles;
        if (auto alert = KVTCustomAlertView::currentAlertView()) {
            for (const auto& button : alert->buttons())
                titles.push_back(button->titleForState(ui::ControlStateNormal).value_or(""));
        }
        return titles;
    }
    // Plays the part of the browser: it waits for the address handed out, answers with a token and
    // the granted permissions, and then confirms the account found. Call it right after the switch
    // has been flipped.
    void facebookBrowserReturns() {
        ASSERT_TRUE(waitFor([&] { return !handedURL.empty(); }));
        const std::string handed = handedURL;
        // Emptied after copying, so that another sign-in waits for its own address and does not
        // take up this one.
        handedURL.clear();
        ASSERT_TRUE(testsupport::answerFacebookDialog(*kits::FacebookSession::activeSession(),
                                                      handed, *service, "fb-token",
                                                      "public_profile,user_friends,email"));
        // The account found is shown for the user to confirm.
        ASSERT_TRUE(waitFor([] { return KVTCustomAlertView::currentAlertView() != nullptr; }));
        ASSERT_TRUE(press("ALERT_BUTTON_OK"));
    }
    // A scene another screen of the storyboard stands for in these tests.
    static void standIn(const char* identifier) {
        // Scenes are registered statically and are not tied to one test, so a scene that is
        // already there is left in place.
        if (!ui::Storyboard::hasScene(SettingSNSAccountViewController::kStoryboardName, identifier))
            ui::Storyboard::registerScene(SettingSNSAccountViewController::kStoryboardName,
                                          identifier,
                                          [] { return std::make_shared<ui::ViewController>(); });
    }

    Json links = Json::object();
    bool surveyDone = false;
    // Held as JSON and not as text, so that a test can also let the service answer with a number
    // or null.
    Json magazine = "0";
    bool refuseMagazine = false;
    std::string linkRefusal;
    std::string logoutAnswer;
};

// Without the questionnaire the section has no row, even when the code is "H". With it the row is
// there, and only the text "H" turns the switch on; "T", "0", the number 1 and null all leave it
// off.
TEST_F(SettingSNSAccountTest, TheMailMagazineRowFollowsTheQuestionnaireAndTheServiceCode) {
    struct Case {
        bool survey;
        Json code;
        long rows;
        bool on;
    } cases[] = {{false, "H", 0, false}, {true, "H", 1, true}, {true, "T", 1, false},
                 {true, "0", 1, false},  {true, 1, 1, false},  {true, nullptr, 1, false}};
    for (const auto& c : cases) {
        auto screen = open(Json::object(), c.survey, c.code);
        auto& table = *screen->tableView();
        EXPECT_EQ(screen->numberOfSectionsInTableView(table), 7);
        EXPECT_EQ(screen->tableViewNumberOfRowsInSection(
                      table, SettingSNSAccountViewController::kMailMagazineSection),
                  c.rows)
            << c.code.dump();
        EXPECT_EQ(screen->tableViewNumberOfRowsInSection(table, 5), 0);
        // Without a row there is no switch to read, and switchAt() would give null.
        if (c.rows) {
            EXPECT_EQ(
                switchAt(*screen, 0, SettingSNSAccountViewController::kMailMagazineSection)->isOn(),
                c.on)
                << c.code.dump();
        }
        // Takes the screen off the stack so that the next case loads a new one with its own code.
        navigation->popToRootViewControllerAnimated(false);
        advance(1);
    }
}

// A screen before it may have hidden the bar, which this screen shows as it appears.
TEST_F(SettingSNSAccountTest, OpenedFromAScreenWithoutTheBarTheFirstRowIsBelowIt) {
    // Hidden and laid out beforehand, so that the screen really starts from a window without the
    // bar.
    navigation->setNavigationBarHidden(true);
    window->layoutIfNeeded();
    auto screen = open();
    ASSERT_FALSE(navigation->isNavigationBarHidden());
    // The value is the gap between the bar and the first row; a negative one would mean that the
    // bar covers part of the row.
    EXPECT_GE(firstRowBelowTheBar(*screen->tableView()), 0);
}

TEST_F(SettingSNSAccountTest, ALoadingFailureShowsTheErrorAndLeaves) {
    linkRefusal = "err.777";
    signInMember(Json::object());
    // Pushed by hand and not with open(), because that helper waits until the overlay is gone and
    // would miss the error shown in it.
    push<SettingSNSAccountViewController>(SettingSNSAccountViewController::kStoryboardName,
                                          SettingSNSAccountViewController::kNavigationIdentifier,
                                          false);
    // rfind() with position 0 only looks at the start of the text, so this is true for any overlay
    // state that begins with "error".
    ASSERT_TRUE(waitFor([] { return overlayState().rfind("error", 0) == 0; }));
    advance(1);
    EXPECT_EQ(top(), home);
}

TEST_F(SettingSNSAccountTest, TheMailMagazineSwitchWritesHOr0AndAFailedWriteFlipsBack) {
    auto screen = open(Json::object(), true, "0");
    const long section = SettingSNSAccountViewController::kMailMagazineSection;
    flip(*screen, 0, section);
    // The switch is locked while the write is under way, so a second flip cannot overtake the
    // first. It is enabled again once the answer is in.
    EXPECT_FALSE(switchAt(*screen, 0, section)->isEnabled());
    ASSERT_TRUE(waitFor([&] { return screen->isMailMagazineChecked(); }));
    advance(1);
    auto sent = accounts->requestsTo("/ridds/setMmStatus/v1");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].formValue("lirvaneMmKbn"), Text("H"));
    EXPECT_TRUE(sent[0].formValue("token"));
    EXPECT_TRUE(switchAt(*screen, 0, section)->isOn());
    EXPECT_TRUE(switchAt(*screen, 0, section)->isEnabled());

    flip(*screen, 0, section);
    ASSERT_TRUE(waitFor([&] { return !screen->isMailMagazineChecked(); }));
    // Each flip adds a request, so the latest one is last in the list. Switching off writes the
    // text "0".
    EXPECT_EQ(accounts->requestsTo("/ridds/setMmStatus/v1").back().formValue("lirvaneMmKbn"),
              Text("0"));

    // From here on writes fail. The stored code is "0", so the flip tries to switch on, and after
    // the error the switch has to be off and usable again.
    refuseMagazine = true;
    advance(5);
    flip(*screen, 0, section);
    ASSERT_TRUE(waitFor([] { return overlayState().rfind("error", 0) == 0; }));
    advance(1);
    EXPECT_FALSE(switchAt(*screen, 0, section)->isOn());
    EXPECT_TRUE(switchAt(*screen, 0, section)->isEnabled());
}

// Goes through the whole life of a link on one screen: sign-in, a repeated call while linked, an
// unlink that is cancelled, and one that is confirmed. The steps build on each other, so their
// order matters.
TEST_F(SettingSNSAccountTest, FacebookLinksUnlinksAndAKeptLinkClosesTheSessionOnCancel) {
    auto screen = open();
    service->route("GET", "/facebook/me", CannedResponse::json({{"id", "fb-7"}, {"name", "Fumi"}}));
    flip(*screen, SettingSNSAccountViewController::kFacebookRow);
    EXPECT_EQ(ui::ProgressOverlay::sharedView()->maskType(), ui::ProgressOverlayMaskType::Gradient);
    // A fatal failure inside the helper ends only the helper. This wrapper also stops the test,
    // which could not go on without a finished sign-in.
    ASSERT_NO_FATAL_FAILURE(facebookBrowserReturns());
    ASSERT_TRUE(waitFor([&] { return !stampsOf("5510").empty(); }));
    advance(1);
    // The action type is 1 for a new link and 0 for a removed one, as the check after the unlink
    // shows.
    EXPECT_EQ(stampsOf("5510")[0].attributes, (Json{{"fb_action_type", 1}, {"sns_flg", 1}}));
    EXPECT_TRUE(account().hasFacebookAccount());
    EXPECT_TRUE(switchAt(*screen, 0)->isOn());
    EXPECT_EQ(cellAt(*screen, 0, 1)->detailTextLabel()->text(), Text("Fumi"));
    EXPECT_EQ(overlayState(), "hidden");

    // Linked already: the table is only redrawn.
    kits::KitRecorder::shared().clear();
    screen->linkFacebookAccount();
    EXPECT_EQ(overlayState(), "hidden");
    EXPECT_TRUE(stampsOf("5510").empty());

    // The unlink asks first; its cancel keeps the link but closes the device's session.
    flip(*screen, 0);
    EXPECT_EQ(alertMessage(), localizedString("ACCOUNT_SNS_FACEBOOK_DELETE_ACCOUNT"));
    EXPECT_EQ(alertButtons(), (std::vector<std::string>{
                                  localizedString("ACCOUNT_SNS_FACEBOOK_ALERT_CANCEL"),
                                  localizedString("ACCOUNT_SNS_FACEBOOK_ALERT_DELETE_ACCOUNT")}));
    ASSERT_TRUE(press("ACCOUNT_SNS_FACEBOOK_ALERT_CANCEL"));
    EXPECT_FALSE(LRVFBManager::sharedManager().isSessionOpen());
    EXPECT_TRUE(account().hasFacebookAccount());
    EXPECT_TRUE(switchAt(*screen, 0)->isOn());
    EXPECT_TRUE(accounts->requestsTo("/accounts/releaseFacebook/v1").empty());

    flip(*screen, 0);
    // After the cancel the switch was still on, so the same flip brings up the question again.
    // This time it is confirmed and the link goes.
    ASSERT_TRUE(press("ACCOUNT_SNS_FACEBOOK_ALERT_DELETE_ACCOUNT"));
    ASSERT_TRUE(waitFor([&] { return !account().hasFacebookAccount(); }));
    advance(1);
    // Exactly one request in the whole test, which also shows that the cancelled attempt sent
    // none.
    EXPECT_EQ(accounts->requestsTo("/accounts/releaseFacebook/v1").size(), 1u);
    EXPECT_EQ(stampsOf("5510").at(0).attributes, (Json{{"fb_action_type", 0}, {"sns_flg", 1}}));
    EXPECT_FALSE(switchAt(*screen, 0)->isOn());
    EXPECT_EQ(cellAt(*screen, 0, 1)->detailTextLabel()->text(), std::nullopt);
}

TEST_F(SettingSNSAccountTest, AFacebookIDTakenByAnotherMemberTurnsTheSwitchBackOff) {
    auto screen = open();
    // The sign-in itself succeeds, and only the check whether the ID is free fails. What had been
    // opened by then has to be undone: the session is closed, the account stays unlinked and the
    // switch goes back.
    service->route("POST", testsupport::StandInAccounts::prefix() + "/accounts/uniqueCheck/v1",
                   failure("err.003"));
    service->route("GET", "/facebook/me", CannedResponse::json({{"id", "fb-7"}, {"name", "Fumi"}}));
    flip(*screen, 0);
    ASSERT_NO_FATAL_FAILURE(facebookBrowserReturns());
    ASSERT_TRUE(waitFor([] { return overlayState().rfind("error", 0) == 0; }));
    advance(1);
    EXPECT_FALSE(LRVFBManager::sharedManager().isSessionOpen());
    EXPECT_FALSE(account().hasFacebookAccount());
    EXPECT_FALSE(switchAt(*screen, 0)->isOn());
    EXPECT_TRUE(switchAt(*screen, 0)->isEnabled());
    EXPECT_TRUE(stampsOf("5510").empty());
}

TEST_F(SettingSNSAccountTest, TwitterWithoutALoginPageFailsAndStaysOff) {
    auto screen = open();
    flip(*screen, SettingSNSAccountViewController::kTwitterRow);
    // The sign-in fails before any page has been answered, so the error overlay is the end of this
    // attempt. The switch has to fall back to off without a stamp.
    ASSERT_TRUE(waitFor([] { return overlayState().rfind("error", 0) == 0; }));
    advance(1);
    EXPECT_FALSE(switchAt(*screen, 1)->isOn());
    EXPECT_TRUE(stampsOf("5520").empty());
}

TEST_F(SettingSNSAccountTest, TwitterLinksAfterItsSignInPageOrGoesOffWhenTheIDIsTaken) {
    auto& config = foundation::Config::shared();
    config.set("twitter.consumerKey", "key");
    config.set("twitter.consumerSecret", "secret");
    // Points the sign-in at the test service, which then answers its steps in turn: the request
    // token, the sign-in page, the access token and the user's profile.
    config.set("twitter.oauthBaseURL", service->url("/auth"));
    service->route("POST", "/auth/oauth/request_token",
                   CannedResponse::text("oauth_token=req-1&oauth_token_secret=s", "text/html"));
    service->route("GET", "/auth/oauth/authorize",
                   CannedResponse::text("<html><body>Sign in</body></html>", "text/html"));
    service->route("POST", "/auth/oauth/access_token",
                   CannedResponse::text(
                       "oauth_token=user-t&oauth_token_secret=user-s&user_id=42&screen_name=alice",
                       "text/html"));
    service->route(
        "GET", "/twitter/users/show.json",
        CannedResponse::json({{"id_str", "42"}, {"name", "Alice"}, {"screen_name", "alice"}}));
    // The taken ID goes first, because it leaves the account without a link and the second pass
    // can start from the same state.
    for (bool taken : {true, false}) {
        SCOPED_TRACE(taken ? "taken" : "free");
        service->route("POST", testsupport::StandInAccounts::prefix() + "/accounts/uniqueCheck/v1",
                       taken ? failure("err.004") : CannedResponse::json(Json{{"status", 1}}));
        service->route("POST", testsupport::StandInAccounts::prefix() + "/accounts/modify/v1",
                       CannedResponse::json(Json{{"status", 1}}));
        auto screen = open();
        flip(*screen, SettingSNSAccountViewController::kTwitterRow);
        std::shared_ptr<LRVTwitterAuthViewController> page;
        // The wait also fills `page`: each try looks for the presented navigation controller and
        // takes its top screen, until that is the sign-in page.
        ASSERT_TRUE(waitFor([&] {
            auto shown = std::dynamic_pointer_cast<ui::NavigationController>(
                navigation->presentedViewController());
            page = shown ? std::dynamic_pointer_cast<LRVTwitterAuthViewController>(
                               shown->topViewController())
                         : nullptr;
            return page != nullptr;
        }));
        advance(1);
        // The page does not load the callback address but takes the verifier from it, hence the
        // false. The token in it is the "req-1" given out by the request token step.
        EXPECT_FALSE(page->shouldLoadRequest(
            net::URLRequest(LRVTwitterAuthViewController::callbackURLString() +
                            "?oauth_token=req-1&oauth_verifier=pin-9"),
            ui::WebViewNavigationType::Other));
        advance(1);
        if (taken) {
            ASSERT_TRUE(waitFor([] { return overlayState().rfind("error", 0) == 0; }));
            advance(1);
            EXPECT_FALSE(LRVTWManager::sharedManager().isSessionOpen());
            EXPECT_FALSE(account().hasTwitterAccount());
            EXPECT_FALSE(switchAt(*screen, 1)->isOn());
            EXPECT_TRUE(stampsOf("5520").empty());
        } else {
            ASSERT_TRUE(waitFor([] { return !stampsOf("5520").empty(); }));
            advance(1);
            EXPECT_EQ(stampsOf("5520")[0].attributes,
                      (Json{{"tw_action_type", 1}, {"sns_flg", 1}}));
            EXPECT_TRUE(account().hasTwitterAccount());
            EXPECT_TRUE(switchAt(*screen, 1)->isOn());
            // The row shows the screen name with an at sign, "@alice", and not the profile's name
            // "Alice".
            EXPECT_EQ(cellAt(*screen, 1, 1)->detailTextLabel()->text(), Text("@alice"));
        }
        EXPECT_TRUE(switchAt(*screen, 1)->isEnabled());
        navigation->popToRootViewControllerAnimated(false);
        advance(5);
    }
}

TEST_F(SettingSNSAccountTest, MixiLinksThroughItsAuthorisationAndUnlinksAtOnce) {
    auto screen = open();
    // Cancelled: the mixi text, off.
    flip(*screen, SettingSNSAccountViewController::kMixiRow);
    // The authorisation comes back as cancelled. The overlay then shows mixi's own login text, and
    // the link is neither made nor stamped.
    ASSERT_TRUE(mixiReturns(false));
    EXPECT_EQ(overlayState(), "error: " + localizedString("SHAREVIEW_ALERT_MIXI_LOGIN_FAILED"));
    advance(5);
    EXPECT_FALSE(switchAt(*screen, 2)->isOn());
    EXPECT_TRUE(stampsOf("5530").empty());

    // Authorised.
    flip(*screen, 2);
    ASSERT_TRUE(mixiReturns(true));
    ASSERT_TRUE(waitFor([&] { return !stampsOf("5530").empty(); }));
    advance(1);
    EXPECT_EQ(stampsOf("5530")[0].attributes, (Json{{"mi_action_type", 1}, {"sns_flg", 1}}));
    EXPECT_TRUE(switchAt(*screen, 2)->isOn());
    EXPECT_EQ(cellAt(*screen, 2, 1)->detailTextLabel()->text(), Text("Taro"));

    // Off: at once, no confirmation and no request to the own service.
    auto ownRequests = [this] {
        // Counts the requests whose path starts with the account service's prefix. The service
        // also serves other paths, and those must not disturb the comparison.
        std::size_t count = 0;
        for (const auto& request : service->requests())
            count += request.path.rfind(testsupport::StandInAccounts::prefix(), 0) == 0;
        return count;
    };
    // Gives requests still under way from the linking time to arrive, so that the count taken next
    // is a fair starting point.
    advance(1);
    const auto before = ownRequests();
    kits::KitRecorder::shared().clear();
    flip(*screen, 2);
    EXPECT_EQ(KVTCustomAlertView::currentAlertView(), nullptr);
    EXPECT_FALSE(MixiShareHelper::sharedInstance().mixiIsLogined());
    EXPECT_EQ(stampsOf("5530").at(0).attributes, (Json{{"mi_action_type", 0}, {"sns_flg", 1}}));
    advance(1);
    EXPECT_FALSE(switchAt(*screen, 2)->isOn());
    EXPECT_EQ(cellAt(*screen, 2, 1)->detailTextLabel()->text(), std::nullopt);
    EXPECT_EQ(ownRequests(), before);
}

// The question depends on what the account holds: with a link it offers cancel and logout, and
// without one it also offers to register an address first. In both cases the logout ends on the
// device, even when the service answers "err.108" in the second.
TEST_F(SettingSNSAccountTest, LogoutAsksByWhatTheAccountHoldsAndEndsDeviceOnly) {
    struct Case {
        const char* name;
        Json links;
        std::string answer;
        const char* message;
        std::vector<const char*> buttons;
    } cases[] = {
        {"linked",
         Json{{"facebookId", "fb-1"}, {"facebookName", "F"}, {"facebookToken", "t"}},
         "",
         "LOGOUT_ALERT_LIRVANE_ID",
         {"ACTION_SHEET_MENU_CANCEL", "LOGOUT_ALERT_BUTTON_LOGOUT"}},
        {"nothing, logged out already",
         Json::object(),
         "err.108",
         "LOGOUT_ALERT_NO_LIRVANE_ID",
         {"LOGOUT_ALERT_BUTTON_MAIL_REGISTRATION", "LOGOUT_ALERT_BUTTON_LOGOUT",
          "ACTION_SHEET_MENU_CANCEL"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set for each case before the logout, as the first case needs an empty code and the
        // second a refusal.
        logoutAnswer = c.answer;
        auto screen = open(c.links);
        ASSERT_FALSE(account().isROMUser());
        ASSERT_TRUE(tapRow(localizedString("LOGOUT_CHANGE_USER")));
        ASSERT_TRUE(waitFor([] { return KVTCustomAlertView::currentAlertView() != nullptr; }));
        EXPECT_EQ(alertMessage(), localizedString(c.message));
        std::vector<std::string> expected;
        for (const char* key : c.buttons)
            expected.push_back(localizedString(key));
        // The titles are compared in order, so a changed order of the buttons fails as well.
        EXPECT_EQ(alertButtons(), expected);
        ASSERT_TRUE(press("LOGOUT_ALERT_BUTTON_LOGOUT"));
        ASSERT_TRUE(waitFor([] { return account().isROMUser(); }));
        EXPECT_EQ(overlayState(), "success: " + localizedString("COMPLETE_MESSAGE_LOGOUT"));
        EXPECT_EQ(top(), screen) << "the screen stays";
        advance(5);
        // The service's link data still holds "fb-1" in the first case, so a switch that is off
        // can only come from the account on the device.
        EXPECT_FALSE(switchAt(*screen, 0)->isOn()) << "redrawn from the account";
        navigation->popToRootViewControllerAnimated(false);
        advance(1);
    }
}

TEST_F(SettingSNSAccountTest, AFailedLogoutLeavesTheAccount) {
    logoutAnswer = "err.777";
    auto screen = open(Json{{"facebookId", "fb-1"}, {"facebookName", "F"}, {"facebookToken", "t"}});
    // Called directly, which starts the logout without the question. Unlike "err.108", this code
    // counts as a failure, and the member stays signed in.
    screen->logoutButtonTouchUpInside();
    ASSERT_TRUE(waitFor([] { return overlayState().rfind("error", 0) == 0; }));
    EXPECT_FALSE(account().isROMUser());
}

TEST_F(SettingSNSAccountTest, TheMailRowOpensTheChangerWithTheAddressOrTheRegistration) {
    // Both targets get a plain screen, since only the identifier of the scene that opens is of
    // interest.
    standIn("SettingMailChanger");
    standIn("SettingMailRegister");
    auto screen = open();
    // Set after the screen has loaded: the address is asked for when the row is tapped, and the
    // answer decides which screen opens.
    answerVerifiedAddress("me@example.com");
    ASSERT_TRUE(tapRow(localizedString("SETTINGSNS_MAIL_TITLE")));
    EXPECT_EQ(ui::ProgressOverlay::sharedView()->maskType(), ui::ProgressOverlayMaskType::Black);
    ASSERT_TRUE(waitFor([&] { return top() != screen; }));
    EXPECT_EQ(screen->emailAddress(), Text("me@example.com"));
    EXPECT_EQ(top()->storyboardIdentifier(), "SettingMailChanger");
    EXPECT_EQ(stampsOf("5050").size(), 1u);
    // Back on the account screen, anything it loads again must be finished before the next tap,
    // hence the settle().
    navigation->popViewControllerAnimated(false);
    advance(1);
    settle();

    answerVerifiedAddress("");
    // With an empty address the same action leads to the registration instead of the changer.
    screen->tapSettingMail();
    ASSERT_TRUE(waitFor([&] { return top() != screen; }));
    EXPECT_EQ(top()->storyboardIdentifier(), "SettingMailRegister");
}

TEST_F(SettingSNSAccountTest, TheRefreshRowIdentifiesFirstOrTellsToRegister) {
    auto screen = open();
    // Without an address there is nothing to identify the member by. The row then only tells to
    // register, and the screen stays on top after the alert is closed.
    answerVerifiedAddress("");
    ASSERT_TRUE(tapRow(localizedString("REFRESH_SCREEN_TITLE")));
    ASSERT_TRUE(waitFor([] { return KVTCustomAlertView::currentAlertView() != nullptr; }));
    EXPECT_EQ(alertMessage(), localizedString("TERMOFUSE_REFREAH_ALERT_BODY"));
    ASSERT_TRUE(press("ALERT_BUTTON_OK"));
    EXPECT_EQ(top(), screen);

    answerVerifiedAddress("me@example.com");
    screen->tapRefresh();
    ASSERT_TRUE(waitFor([&] { return top() != screen; }));
    auto check = std::dynamic_pointer_cast<SettingMailCheckViewController>(top());
    ASSERT_TRUE(check);
    // The identification has to know that the refresh follows it, that it shows the address, and
    // which address that is. All three are handed over before it appears.
    EXPECT_TRUE(check->nextRefresh());
    EXPECT_TRUE(check->addressDispFlg());
    EXPECT_EQ(check->mailAddress(), Text("me@example.com"));
}

TEST_F(SettingSNSAccountTest, ThePublicIDRowStampsAndOpensThePublicIDScreen) {
    auto screen = open();
    ASSERT_TRUE(tapRow(localizedString("SETTINGSNS_LIRVANE_ID_TITLE")));
    ASSERT_TRUE(waitFor([&] { return top() != screen; }));
    EXPECT_EQ(top()->storyboardIdentifier(), "SettingLirvaneID");
    EXPECT_EQ(stampsOf("3520").size(), 1u);
}

TEST_F(SettingSNSAccountTest, ClosingStamps) {
    auto screen = open();
    // The handler gets no sender here and must work without one.
    screen->tapCloseBtn(nullptr);
    advance(1);
    EXPECT_EQ(stampsOf("3420").size(), 1u);
    EXPECT_EQ(top(), home);
}

TEST_F(SettingSNSAccountTest, AnAccountChangeRedrawsEveryRow) {
    auto screen = open();
    EXPECT_FALSE(switchAt(*screen, 0)->isOn());
    // Changes the account behind the screen's back. No method of the screen is called, so the new
    // row contents can only come from its reaction to the account's change.
    account().updateAccountWithTransactionIgnoreErrors([](LRVMutableUserAccount& m) {
        m.setFacebookAttributesWithFacebookID("fb-9", std::string("t"), std::string("Nine"));
    });
    advance(1);
    window->layoutIfNeeded();
    EXPECT_TRUE(switchAt(*screen, 0)->isOn());
    EXPECT_EQ(cellAt(*screen, 0, 1)->detailTextLabel()->text(), Text("Nine"));
}

// The linked account's name stands under the network's, with the row's width to itself: two
// names that differ only at their end are told apart.
TEST_F(SettingSNSAccountTest, ALinkedNameShowsWholeUnderItsNetwork) {
    auto screen = open(Json{{"facebookId", "fb-1"},
                            {"facebookName", "Facebook member 361504"},
                            {"facebookToken", "t"}});
    window->layoutIfNeeded();
    auto cell = cellAt(*screen, 0, 1);
    ASSERT_TRUE(cell);
    const auto name = cell->detailTextLabel();
    ASSERT_EQ(name->text(), Text("Facebook member 361504"));
    // Half a point is allowed for rounding; otherwise the name has to start below the lower edge
    // of the title.
    EXPECT_GE(name->frame().y(), cell->textLabel()->frame().maxY() - 0.5) << "under the title";
    // The label may shrink its text to make it fit, so the name is measured at the size really
    // used. If that width is within the label's, no part of the name is cut off.
    const auto shown = name->font().withSize(name->fittingFontSize());
    EXPECT_LE(graphics::TextLayout::sizeOfLine(*name->text(), shown).width, name->bounds().width())
        << "whole";
    // A row without a linked account shows its title alone, in the middle of the row.
    auto twitter = cellAt(*screen, 1, 1);
    ASSERT_TRUE(twitter);
    // The title takes the full height of the row, which puts a single line in its middle.
    EXPECT_EQ(twitter->textLabel()->frame().height(), twitter->bounds().height());
}

// Compares the whole screen with a stored picture. The data brings up the optional parts too: a
// linked name, and the mail magazine row with its switch on, which needs both the questionnaire
// and the code "H".
TEST_F(SettingSNSAccountTest, LinkedToFacebookWithTheMailMagazine) {
    auto screen =
        open(Json{{"facebookId", "fb-1"}, {"facebookName", "Fumi Sato"}, {"facebookToken", "t"}},
             true, "H");
    EXPECT_TRUE(matches("settings_account.png"));
}

}  // namespace

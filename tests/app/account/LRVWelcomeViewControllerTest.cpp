#include "app/account/LRVWelcomeViewController.h"

#include <gtest/gtest.h>

#include "AccountScreensTestSupport.h"
#include "app/account/LRVCelebrityFollowViewController.h"
#include "app/account/LRVEmailLoginViewController.h"
#include "app/service/IncentiveDataManager.h"
#include "app/support/UserDefaultManager.h"
#include "app/uikit/GuidancePopupView.h"
#include "app/usage/LRVUserLogAttribute.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/Shared.h"
#include "platform/security/Keychain.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TapGestureRecognizer.h"

namespace {

using foundation::localizedString;
using Welcome = LRVWelcomeViewController;
using Text = std::optional<std::string>;

std::string repeat(const std::string& piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

class LRVWelcomeViewControllerTest : public accountscreens::ScreenFixture {
  protected:
    std::shared_ptr<Welcome> openWelcome(long type = 7) {
        // The address of closed goes along with the flow, and the tests compare the count with 0
        // or 1 to tell an open flow from a closed one. The type is the number of the view the user
        // came from; it ends up in the stamps and picks the description.
        showWelcome(type, &closed);
        auto welcome = topScreen<Welcome>();
        EXPECT_NE(welcome, nullptr);
        return welcome;
    }
    // Whether a tip pointing at the nickname field is on the card.
    static bool tipShown(Welcome& welcome) {
        // The tip is recognised by its class among the direct subviews of the card; one nested
        // deeper would not be found.
        for (const auto& view : welcome.mainView()->subviews()) {
            if (std::dynamic_pointer_cast<GuidancePopupView>(view))
                return true;
        }
        return false;
    }
    std::vector<testsupport::RecordedRequest> signUps() const {
        return accounts->requestsTo("/accounts/signup/v1");
    }

    int closed = 0;
};

struct NicknameCase {
    std::string typed;
    const char* button;   // the button's title key
    std::string outcome;  // "tip", "alert", or the display name sent
};

class WelcomeNicknameTest : public LRVWelcomeViewControllerTest,
                            public ::testing::WithParamInterface<NicknameCase> {};

TEST_P(WelcomeNicknameTest, TheNicknameByPathDecidesWhatIsSent) {
    const NicknameCase& c = GetParam();
    // With both sessions open, the social buttons have a name to fall back on when the nickname is
    // empty, and need no browser login first.
    openFacebookSession("fb-1", "FB Name");
    openTwitterSession("tw-1", "tw_user");
    auto welcome = openWelcome();
    welcome->nicknameTextField()->setText(c.typed);
    ASSERT_TRUE(tapOn(localizedString(c.button)));
    // The words tip and alert are reserved outcomes here; any other text is taken as the name the
    // service must receive.
    if (c.outcome == "tip" || c.outcome == "alert") {
        if (c.outcome == "tip") {
            EXPECT_TRUE(tipShown(*welcome));
            EXPECT_TRUE(welcome->nicknameTextField()->isFirstResponder());
        } else {
            EXPECT_EQ(alertMessage(), localizedString("SNS_PROFILE_SETTING_NAME_OVER_MASSAGE"));
        }
        EXPECT_EQ(overlayState(), "hidden") << "no overlay left behind";
        advance(1);
        EXPECT_TRUE(signUps().empty()) << "no request";
        EXPECT_TRUE(account().isROMUser());
        return;
    }
    ASSERT_TRUE(waitFor([&] { return account().isSNSUser(); })) << overlayState();
    ASSERT_EQ(signUps().size(), 1u);
    EXPECT_EQ(signUps()[0].formValue("displayName"), Text(c.outcome));
    EXPECT_EQ(account().SNSDisplayName(), Text(c.outcome));
}

const std::string kFifteen = "abcdefghijklmno";

// The nickname is trimmed before it is sent: two spaces, Alice and a tab give Alice, and blanks
// count as empty. Empty gives a tip on the nickname path and the network's name on the social
// paths. Up to 15 characters pass and 16 give the alert, counted as a reader sees them: 😀 is two
// UTF-16 units, so 15 make 30, and 🇯🇵 is two code points or four units, so 15 flags make 60 units,
// yet both pass. Counting units or code points would refuse these names.
INSTANTIATE_TEST_SUITE_P(
    Table, WelcomeNicknameTest,
    ::testing::Values(
        NicknameCase{"", "ROM_HOME_BUTTON_TITLE_LIRVANE", "tip"},
        NicknameCase{" \t  ", "ROM_HOME_BUTTON_TITLE_LIRVANE", "tip"},
        NicknameCase{"  Alice\t", "ROM_HOME_BUTTON_TITLE_LIRVANE", "Alice"},
        NicknameCase{kFifteen, "ROM_HOME_BUTTON_TITLE_LIRVANE", kFifteen},
        NicknameCase{kFifteen + "p", "ROM_HOME_BUTTON_TITLE_LIRVANE", "alert"},
        NicknameCase{repeat("😀", 15), "ROM_HOME_BUTTON_TITLE_LIRVANE", repeat("😀", 15)},
        NicknameCase{repeat("😀", 16), "ROM_HOME_BUTTON_TITLE_LIRVANE", "alert"},
        NicknameCase{repeat("🇯🇵", 15), "ROM_HOME_BUTTON_TITLE_LIRVANE", repeat("🇯🇵", 15)},
        NicknameCase{"", "ROM_HOME_BUTTON_TITLE_FACEBOOK", "FB Name"},
        NicknameCase{"   ", "ROM_HOME_BUTTON_TITLE_FACEBOOK", "FB Name"},
        NicknameCase{" Bo ", "ROM_HOME_BUTTON_TITLE_FACEBOOK", "Bo"},
        NicknameCase{kFifteen + "p", "ROM_HOME_BUTTON_TITLE_FACEBOOK", "alert"},
        NicknameCase{"", "ROM_HOME_BUTTON_TITLE_TWITTER", "TW tw_user"},
        NicknameCase{repeat("😀", 15), "ROM_HOME_BUTTON_TITLE_TWITTER", repeat("😀", 15)},
        NicknameCase{kFifteen + "p", "ROM_HOME_BUTTON_TITLE_TWITTER", "alert"}));

TEST_F(LRVWelcomeViewControllerTest, ANicknameSignUpGrantsTheIncentiveAndGoesOnToTheSuggestions) {
    auto welcome = openWelcome(3);
    ASSERT_TRUE(typeInto("Nickname", "Alice"));
    ASSERT_TRUE(tapOn(localizedString("ROM_HOME_BUTTON_TITLE_LIRVANE")));
    EXPECT_EQ(overlayState(), "busy");
    auto signUp = stampsOf("6530");
    ASSERT_EQ(signUp.size(), 1u);
    EXPECT_EQ(signUp[0].attributes,
              (Json{{"view_type", 3}, {"user_source", 0}, {"user_source_url", ""}}));
    ASSERT_TRUE(waitFor([&] { return account().isSNSUser(); }));
    ASSERT_TRUE(waitFor([&] { return !stampsOf("4570").empty(); }));
    // No start key is set here, so the stamp's root falls back to "8". The incentive identifier 3
    // below does not come from the view type 3 this screen was opened with: the incentive table's
    // test opens with 4 and still deals with incentive 3.
    EXPECT_EQ(stampsOf("4570")[0].attributes, (Json{{"root", "8"}}));
    EXPECT_EQ(accounts->requestsTo("/incentive/add/v1").at(0).formValue("incentiveIdentifier"),
              Text("3"));
    EXPECT_EQ(overlayState(), "success: " + localizedString("COMPLETE_MESSAGE_SIGNUP"));
    advance(1);
    auto suggestions = topScreen<LRVCelebrityFollowViewController>();
    ASSERT_NE(suggestions, nullptr) << "CelebrityTransition";
    EXPECT_FALSE(suggestions->canBack());
    EXPECT_EQ(suggestions->navigationItem()->leftBarButtonItem(), nullptr);
    EXPECT_EQ(closed, 0) << "the flow stays open";
}

struct IncentiveCase {
    const char* startedFrom;  // the start key, if set
    bool alreadyComplete;
    bool grantRefused;
    const char* root;  // the "4570" root, null for no stamp
    bool keyRemains;
};

class WelcomeIncentiveTest : public LRVWelcomeViewControllerTest,
                             public ::testing::WithParamInterface<IncentiveCase> {};

// A grant that succeeds stamps 4570 with the start key's value, or with "8" when the key is
// missing, and leaves no key behind. Stamp and removal go together: with a refused grant, or an
// incentive unlocked before, there is no stamp and the key "5" stays.
TEST_P(WelcomeIncentiveTest, TheAccountCreationIncentiveAndItsStamp) {
    const IncentiveCase& c = GetParam();
    auto& defaults = UserDefaultManager::sharedManager();
    if (c.startedFrom)
        defaults.setObjectValue(c.startedFrom, Welcome::kCreateAccountFromKey);
    // Unlocked before, and the service knows it: the repair that follows the sign-up
    // confirms it, so nothing is reported again.
    if (c.alreadyComplete) {
        IncentiveDataManager::sharedManager().permitIncentive(3, nullptr);
        accounts->setIncentives(
            Json::array({Json{{"incentiveIdentifier", 3}, {"completeType", 1}}}));
    }
    if (c.grantRefused)
        accounts->refuse("/incentive/add/v1", "err.018");
    auto welcome = openWelcome(4);
    welcome->nicknameTextField()->setText(std::string("Alice"));
    welcome->tapLirvaneLoginButton(welcome->lirvaneBtn());
    ASSERT_TRUE(waitFor([&] { return topScreen<LRVCelebrityFollowViewController>() != nullptr; }));
    if (c.root) {
        ASSERT_TRUE(waitFor([] { return !stampsOf("4570").empty(); }));
    } else if (!c.alreadyComplete) {
        // A refusal leaves no stamp to wait for, so the wait is for the request itself and then
        // for its answer. Without it the checks below could pass just because the refusal was
        // still on its way.
        ASSERT_TRUE(waitFor([&] { return !accounts->requestsTo("/incentive/add/v1").empty(); }));
        runUntilQuiet();  // the refusal arrives
    }
    advance(1);
    EXPECT_EQ(accounts->requestsTo("/incentive/add/v1").size(), c.alreadyComplete ? 0u : 1u);
    auto stamps = stampsOf("4570");
    if (c.root) {
        ASSERT_EQ(stamps.size(), 1u);
        EXPECT_EQ(stamps[0].attributes, (Json{{"root", c.root}}));
    } else {
        EXPECT_TRUE(stamps.empty());
    }
    EXPECT_EQ(defaults.getObjectForKey(Welcome::kCreateAccountFromKey).has_value(), c.keyRemains);
}

INSTANTIATE_TEST_SUITE_P(Table, WelcomeIncentiveTest,
                         ::testing::Values(IncentiveCase{nullptr, false, false, "8", false},
                                           IncentiveCase{"5", false, false, "5", false},
                                           IncentiveCase{"5", false, true, nullptr, true},
                                           IncentiveCase{"5", true, false, nullptr, true}));

TEST_F(LRVWelcomeViewControllerTest, AFacebookMemberLogsInAndTheFlowCloses) {
    // The member's Facebook ID equals that of the open session, which makes the tap a login:
    // closed goes to 1 and no sign-up is sent.
    std::int64_t member = accounts->addMember({.displayName = "Fiona", .facebookID = "fb-9"});
    openFacebookSession("fb-9", "Fiona F");
    auto welcome = openWelcome(6);
    EXPECT_TRUE(welcome->isFacebookButtonOn());
    EXPECT_FALSE(welcome->isTwitterButtonOn());
    ASSERT_TRUE(tapOn(localizedString("ROM_HOME_BUTTON_TITLE_FACEBOOK")));
    EXPECT_EQ(stampsOf("6510").size(), 1u);
    ASSERT_TRUE(waitFor([&] { return closed == 1; }));
    EXPECT_EQ(account().SNSIdentifier(), member);
    EXPECT_EQ(overlayState(), "success: " + localizedString("COMPLETE_MESSAGE_LOGIN"));
    // Two fetches follow the login, the incentives and the incentive wallpapers. Both are awaited,
    // since a closed flow does not show that they have been sent.
    ASSERT_TRUE(waitFor([&] {
        return !accounts->requestsTo("/incentive/getAll/v2/*").empty() &&
               !accounts->requestsTo("/incentiveWallpapers/getAll/v1/*").empty();
    }));
    EXPECT_TRUE(signUps().empty());
    advance(0.31);
    auto closing = stampsOf("6580");
    ASSERT_EQ(closing.size(), 1u);
    EXPECT_EQ(closing[0].attributes, (Json{{"view_type", 6}}));
}

TEST_F(LRVWelcomeViewControllerTest, ASocialIdentityOfNoMemberSignsUp) {
    openTwitterSession("tw-5", "newbie");
    auto welcome = openWelcome();
    ASSERT_TRUE(tapOn(localizedString("ROM_HOME_BUTTON_TITLE_TWITTER")));
    EXPECT_EQ(stampsOf("6520").size(), 1u);
    ASSERT_TRUE(waitFor([&] { return topScreen<LRVCelebrityFollowViewController>() != nullptr; }));
    // One tap runs three requests: the Twitter login finds no member, the ID check finds the
    // identity free, and the sign-up sends it as twitterId.
    EXPECT_EQ(accounts->requestsTo("/snsLogins/auth/twitter/v1").size(), 1u);
    EXPECT_EQ(accounts->requestsTo("/accounts/idCheck/v1").size(), 1u);
    ASSERT_EQ(signUps().size(), 1u);
    EXPECT_EQ(signUps()[0].formValue("twitterId"), Text("tw-5"));
    EXPECT_EQ(closed, 0);
}

TEST_F(LRVWelcomeViewControllerTest, FailuresShowTheirMessageAndLeaveTheScreenAsItWas) {
    const std::string path = "/accounts/signup/v1";
    for (const auto& c : badAnswers(path, "err.075", localizedString("ERROR_MESSAGE_075"))) {
        SCOPED_TRACE(c.name);
        c.arrange();
        auto welcome = openWelcome();
        welcome->nicknameTextField()->setText(std::string("Alice"));
        welcome->tapLirvaneLoginButton(welcome->lirvaneBtn());
        ASSERT_TRUE(waitFor([] { return overlayState().rfind("error", 0) == 0; }));
        // A case without a message of its own is content with an overlay that starts with "error";
        // the others must match in full.
        if (!c.message.empty()) {
            EXPECT_EQ(overlayState(), "error: " + c.message);
        }
        EXPECT_EQ(topScreen<Welcome>(), welcome) << "the screen stays";
        EXPECT_EQ(welcome->nicknameTextField()->text(), "Alice");
        EXPECT_TRUE(account().isROMUser());
        EXPECT_TRUE(stampsOf("4570").empty());
        // The route is put back and the flow dismissed before the next case, so that each round
        // starts from a newly opened screen with a single failure arranged.
        answerNormally(path);
        LRVRegistrationNavigationController::dismiss();
        advance(5);
    }
}

TEST_F(LRVWelcomeViewControllerTest, ASocialIdentityTakenMeanwhileIsRefusedWithItsMessage) {
    struct Case {
        bool facebook;
        std::string message;
    };
    for (const Case& c : {Case{true, localizedString("ERROR_MESSAGE_003")},
                          Case{false, localizedString("ERROR_MESSAGE_004")}}) {
        // The login finds no member, yet the identity is held when it is checked.
        testsupport::StandInAccounts::Member holder;
        holder.displayName = "Holder";
        if (c.facebook) {
            openFacebookSession("fb-taken", "Taken");
            holder.facebookID = "fb-taken";
            accounts->refuse("/snsLogins/auth/facebook/v1", "err.097");
        } else {
            openTwitterSession("tw-taken", "taken");
            holder.twitterID = "tw-taken";
            accounts->refuse("/snsLogins/auth/twitter/v1", "err.096");
        }
        accounts->addMember(holder);
        auto welcome = openWelcome();
        ASSERT_TRUE(tapOn(localizedString(c.facebook ? "ROM_HOME_BUTTON_TITLE_FACEBOOK"
                                                     : "ROM_HOME_BUTTON_TITLE_TWITTER")));
        // The sequence ends at the ID check, so no sign-up is sent. The message tells the networks
        // apart: 003 for Facebook, 004 for Twitter.
        ASSERT_TRUE(waitFor([] { return overlayState().rfind("error", 0) == 0; }));
        EXPECT_EQ(overlayState(), "error: " + c.message);
        EXPECT_TRUE(signUps().empty());
        EXPECT_TRUE(account().isROMUser());
        EXPECT_EQ(topScreen<Welcome>(), welcome);
        LRVRegistrationNavigationController::dismiss();
        advance(5);
    }
}

TEST_F(LRVWelcomeViewControllerTest, ACancelledFacebookSignInRemovesTheOverlayWithoutAMessage) {
    auto welcome = openWelcome();
    ASSERT_TRUE(tapOn(localizedString("ROM_HOME_BUTTON_TITLE_FACEBOOK")));
    EXPECT_EQ(overlayState(), "busy");
    // The device has no Facebook account of its own: the browser's login follows.
    ASSERT_TRUE(waitFor([&] { return !handedURL.empty(); })) << "the browser's login";
    // The user comes back from the browser without logging in.
    kits::FacebookSession::activeSession()->handleDidBecomeActive();
    // No wait stands between the return to the application and the checks, so the overlay must be
    // gone by the end of that call.
    EXPECT_EQ(overlayState(), "hidden");
    EXPECT_FALSE(welcome->isFacebookButtonOn());
    EXPECT_TRUE(account().isROMUser());
}

TEST_F(LRVWelcomeViewControllerTest, TheDescriptionFollowsThePreviousViewType) {
    const std::pair<long, const char*> table[] = {
        {3, "WELCOME_NEW_SIGNUP_TITLE_ROM_FILTER"},
        {6, "WELCOME_NEW_SIGNUP_TITLE_ROM_FOLLOW"},
        {7, "WELCOME_NEW_SIGNUP_TITLE_ROM_LIKE"},
        {14, "WELCOME_NEW_SIGNUP_TITLE_ROM_PROFILE"},
        {17, "WELCOME_NEW_SIGNUP_TITLE_ROM_COMMENT"},
        {19, "WELCOME_NEW_SIGNUP_TITLE_ROM_INCENTIVE_WALLPAPER"},
        {20, "RIDD_SIGNUP_TITLE"},
        {-1, "WELCOME_NEW_SIGNUP_TITLE_LABEL"},
        {4, "WELCOME_NEW_SIGNUP_TITLE_LABEL"},
        {9, "WELCOME_NEW_SIGNUP_TITLE_LABEL"},
        {10, "WELCOME_NEW_SIGNUP_TITLE_LABEL"},
        {16, "WELCOME_NEW_SIGNUP_TITLE_LABEL"},
    };
    // Each type is checked twice, through the static lookup and on the label of a screen opened
    // with it, so a screen that ignored its type would be caught. The types without a text of
    // their own, -1 included, get the general title.
    for (const auto& [type, key] : table) {
        EXPECT_EQ(Welcome::descriptionKeyForPreviousViewType(type), key) << type;
        auto welcome = openWelcome(type);
        EXPECT_EQ(welcome->descriptionLabel()->text(), Text(localizedString(key)));
        LRVRegistrationNavigationController::dismiss();
        advance(0.31);
    }
}

TEST_F(LRVWelcomeViewControllerTest, TheTermsLinkStampsAndStaysInTheApplication) {
    auto welcome = openWelcome();
    auto label = welcome->termOfUseLabel();
    auto links = label->links();
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0].url, "termOfUse");
    EXPECT_EQ(label->linkColor(), graphics::Color::rgb255(63, 63, 71));
    // Tap the link where it is drawn.
    std::optional<ui::Point> at;
    // The scan tries points two units apart, starting at 1, 1, until one lies on the link; the !at
    // conditions end both loops at the first hit. This spares the test a fixed position that would
    // shift with the text or font.
    for (double y = 1; y < label->bounds().height() && !at; y += 2) {
        for (double x = 1; x < label->bounds().width() && !at; x += 2) {
            if (label->linkAtPoint({x, y}))
                at = ui::Point{x, y};
        }
    }
    ASSERT_TRUE(at);
    // Cleared first, so that a URL found afterwards must have been handed over since the tap.
    handedURL.clear();
    window->tap(label->convertPointToView(*at, nullptr));
    EXPECT_EQ(stampsOf("6540").size(), 1u);
    EXPECT_TRUE(handedURL.empty()) << "nothing opened outside";
}

TEST_F(LRVWelcomeViewControllerTest, TheLoginLinkPushesTheLoginScreenAndTouchesWaitASecond) {
    auto welcome = openWelcome();
    ASSERT_TRUE(tapOn(localizedString("WELCOME_NEW_SIGNUP_WITH_LOGIN_LABEL_NEW")));
    EXPECT_EQ(stampsOf("6560").size(), 1u);
    // Touches are off from the tap on, still off at 0.5 seconds with the login screen already
    // there, and back at 1.01. A second tap on the link during that time therefore cannot push
    // another screen.
    EXPECT_FALSE(welcome->view()->isUserInteractionEnabled());
    advance(0.5);
    EXPECT_NE(topScreen<LRVEmailLoginViewController>(), nullptr);
    EXPECT_FALSE(welcome->view()->isUserInteractionEnabled());
    advance(0.51);
    EXPECT_TRUE(welcome->view()->isUserInteractionEnabled());
}

TEST_F(LRVWelcomeViewControllerTest, TheBackgroundClosesTheFlowAndForgetsWhereTheSignUpStarted) {
    UserDefaultManager::sharedManager().setObjectValue("5", Welcome::kCreateAccountFromKey);
    auto welcome = openWelcome();
    // The dimmed screen around the card.
    window->tap({160, 30});
    EXPECT_FALSE(welcome->bgButton()->isEnabled());
    EXPECT_FALSE(welcome->view()->isUserInteractionEnabled());
    // The closing is counted at once, while the flow itself is checked to be gone after the 0.31
    // seconds below. The disabled button and view keep a second tap from closing it again in
    // between.
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(
        UserDefaultManager::sharedManager().getObjectForKey(Welcome::kCreateAccountFromKey));
    advance(0.31);
    EXPECT_EQ(stampsOf("6551").size(), 1u);
    EXPECT_EQ(shownFlow(), nullptr);
}

TEST_F(LRVWelcomeViewControllerTest, TheKeyboardGoesWithATapOrTheReturnKey) {
    auto welcome = openWelcome();
    auto field = welcome->nicknameTextField();
    EXPECT_EQ(field->returnKeyType(), ui::ReturnKeyType::Done);
    EXPECT_TRUE(field->enablesReturnKeyAutomatically());
    // The tap recognizer is there while the field is being edited: the count is 1 once the field
    // has focus and 0 after it loses it. Were it added on focus and not removed, the count would
    // grow with each edit.
    auto taps = [&] {
        int count = 0;
        for (const auto& recognizer : welcome->view()->gestureRecognizers())
            count += std::dynamic_pointer_cast<ui::TapGestureRecognizer>(recognizer) != nullptr;
        return count;
    };
    ASSERT_TRUE(tapOn("Nickname"));
    EXPECT_TRUE(field->isFirstResponder());
    EXPECT_EQ(taps(), 1);
    // A tap beside the field takes the keyboard away.
    window->tap(welcome->descriptionLabel()->convertPointToView({5, 5}, nullptr));
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_EQ(taps(), 0);
    // The return key does so once something is typed.
    ASSERT_TRUE(typeInto("Nickname", "Al"));
    EXPECT_TRUE(ui::Keyboard::shared().pressReturn());
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_EQ(field->text(), "Al");
}

TEST_F(LRVWelcomeViewControllerTest, AnAnswerAfterTheFlowClosedChangesNothingButTheOverlay) {
    // The shared pointer that openWelcome returns is dropped at once, and the lock calls below
    // hold theirs for one statement. So the test keeps no screen alive, and an expired pointer
    // after the dismissal means that the pending request holds no strong reference.
    std::weak_ptr<Welcome> weak = openWelcome();
    weak.lock()->nicknameTextField()->setText(std::string("Late"));
    weak.lock()->tapLirvaneLoginButton(weak.lock()->lirvaneBtn());
    LRVRegistrationNavigationController::dismiss();
    advance(0.31);
    EXPECT_TRUE(weak.expired()) << "the request does not keep the screen";
    // The sign-up still completes without its screen: the account becomes a member's, and no flow
    // comes up again for the suggestions.
    ASSERT_TRUE(waitFor([&] { return account().isSNSUser(); }));
    EXPECT_EQ(shownFlow(), nullptr);
}

}  // namespace

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Config.h"
#include "platform/kits/DesktopHandoff.h"
#include "platform/kits/FacebookRequest.h"
#include "platform/kits/FacebookSession.h"
#include "platform/kits/PendingSignIns.h"
#include "platform/kits/ProofKey.h"
#include "platform/net/FormURLEncoding.h"
#include "platform/security/Digest.h"
#include "support/RuntimeFolder.h"
#include "support/StandInService.h"
#include "support/TestFixture.h"

using kits::FacebookRequest;
using kits::FacebookSession;
using testsupport::CannedResponse;
using testsupport::StandInService;
using State = FacebookSession::State;

namespace {

// A distinctive text, so that the cases can search files, addresses and queries for it and show
// that it is not there.
constexpr const char* kToken = "EAAB-user-token-0123456789";

// Sets up the service, the application's settings and the browser hook, and offers helpers that
// play the browser's and Graph's parts. The application ID also forms the scheme of the answers,
// "fb1234567890".
class FacebookSessionTest : public testsupport::Fixture {
  protected:
    void SetUp() override {
        Fixture::SetUp();
        service_.useForAllEndpoints();
        foundation::Config::shared().set("facebook.appID", "1234567890");
        foundation::Config::shared().set("facebook.dialogBaseURL", "https://dialog.test/");
        // Agrees to everything but records only openings, so the size of the list is the number of
        // times the browser was sent somewhere. The hook holds a pointer to the fixture and may be
        // used only while that exists.
        kits::DesktopHandoff::shared().setHook([this](const std::string& url, bool open) {
            if (open)
                handedURLs_.push_back(url);
            return true;
        });
        // Graph's token endpoint, which exchanges the browser's code.
        service_.route("POST", "/facebook/oauth/access_token",
                       [this](const testsupport::RecordedRequest& request) {
                           // The request is recorded first and answered with whatever
                           // exchangeAnswer_ holds at that moment, so a test has to choose the
                           // answer before the exchange reaches the service.
                           exchanges_.push_back(request);
                           return exchangeAnswer_;
                       });
    }

    // The browser's answer to the waiting request: its code, handed to the session; true when
    // the session took it. The exchange it starts is run to its end.
    bool answerWithCode(FacebookSession& session, const std::string& code = "the-code") {
        // The state is taken from the last address handed out. When several requests have gone
        // out, only the newest can be answered through this helper.
        const bool taken = session.handleOpenURL("fb1234567890://authorize/?code=" + code +
                                                 "&state=" + stateParameter());
        // A true result says only that the answer was taken. Whether the login succeeded shows in
        // the session's state after the exchange has run.
        runUntilQuiet();
        return taken;
    }
    // Graph's answer to the code's exchange.
    void exchangeGives(const std::string& token, int expiresIn = 3600,
                       const std::string& granted = "") {
        Json answer{{"access_token", token},
                    {"token_type", "bearer"},
                    {"expires_in", expiresIn},
                    {"user_id", "10001"}};
        // Left out entirely when no list is given, which is a different answer from an empty list:
        // the session then goes by the permissions it asked for.
        if (!granted.empty())
            answer["granted_scopes"] = granted;
        exchangeAnswer_ = CannedResponse::json(answer);
    }

    // A parameter of the last address handed to the browser.
    std::optional<std::string> handed(const std::string& name) const {
        // Without an address there is nothing to read, and back() on an empty vector is undefined.
        // No address, no query and no such parameter all give the same empty result.
        if (handedURLs_.empty())
            return std::nullopt;
        const std::string& url = handedURLs_.back();
        const auto question = url.find('?');
        if (question == std::string::npos)
            return std::nullopt;
        for (const auto& [key, value] :
             net::FormURLEncoding::parseQueryString(url.substr(question + 1))) {
            if (key == name)
                return value;
        }
        return std::nullopt;
    }

    // The fallback "?" cannot be one of the 32-character states, so a login that handed out no
    // address shows up as an answer not taken.
    std::string stateParameter() const { return handed("state").value_or("?"); }

    // Logs a new session in through the browser with the given granted permissions.
    std::shared_ptr<FacebookSession> openSession(
        const std::string& granted = "public_profile,user_friends,email") {
        // The session asks for three permissions, but those it ends up with are the ones in the
        // granted list. EXPECT is used below instead of ASSERT because a function that returns a
        // value cannot contain googletest's fatal assertions.
        auto session = FacebookSession::make({"public_profile", "user_friends", "email"});
        session->open(FacebookSession::LoginBehavior::WithFallbackToWebView, nullptr);
        exchangeGives(kToken, 3600, granted);
        EXPECT_TRUE(answerWithCode(*session));
        EXPECT_TRUE(session->isOpen());
        // FacebookRequest::requestForMe() is given no session and works on the active one, so the
        // Graph cases depend on this line.
        FacebookSession::setActiveSession(session);
        return session;
    }

    StandInService service_;
    // In the order they were handed out; handed() looks at the last.
    std::vector<std::string> handedURLs_;
    // Token requests as the service received them. Tests clear the list where they need a count
    // for one login alone.
    std::vector<testsupport::RecordedRequest> exchanges_;
    // A successful answer that names no granted permissions, for tests that do not choose one.
    CannedResponse exchangeAnswer_ = CannedResponse::json(
        {{"access_token", kToken}, {"expires_in", 3600}, {"user_id", "10001"}});
};

// Follows one login from the address handed to the browser, through the exchange, to a second
// session that opens from the cached token.
TEST_F(FacebookSessionTest, LoginThroughTheBrowserOpensTheSessionAndCachesTheToken) {
    auto session = FacebookSession::make({"public_profile", "user_friends", "email"},
                                         FacebookSession::Audience::Friends);
    EXPECT_EQ(session->state(), State::Created);
    std::vector<State> states;
    std::optional<foundation::Error> lastError;
    ASSERT_TRUE(session->open(
        FacebookSession::LoginBehavior::WithFallbackToWebView,
        [&](FacebookSession&, State state, const std::optional<foundation::Error>& error) {
            states.push_back(state);
            lastError = error;
        }));
    // open() has returned true, but that only means the login is under way; the handler has not
    // been called yet.
    EXPECT_EQ(session->state(), State::CreatedOpening);
    ASSERT_EQ(handedURLs_.size(), 1u);
    // rfind with position 0 looks at the start only, so a match at 0 means the address begins with
    // this text.
    EXPECT_EQ(handedURLs_[0].rfind("https://dialog.test/dialog/oauth?", 0), 0u) << handedURLs_[0];
    EXPECT_EQ(handed("client_id"), "1234567890");
    EXPECT_EQ(handed("redirect_uri"), "fb1234567890://authorize/");
    EXPECT_EQ(handed("scope"), "public_profile,user_friends,email");
    EXPECT_EQ(handed("default_audience"), "friends");
    // It asks for a code bound to a proof key (RFC 7636, S256).
    EXPECT_EQ(handed("response_type"), "code");
    EXPECT_EQ(handed("code_challenge_method"), "S256");
    const std::string challenge = handed("code_challenge").value_or("");
    // An S256 challenge is a SHA-256 digest in unpadded base64url: 32 bytes are 256 bits, which at
    // six bits a character take 43 characters.
    EXPECT_EQ(challenge.size(), 43u);

    // Another application's answer and a forged one are not taken.
    EXPECT_FALSE(session->handleOpenURL("fb999://authorize/?code=x&state=" + stateParameter()));
    EXPECT_FALSE(session->handleOpenURL("fb1234567890://authorize/?code=x&state=forged"));
    // The two refused answers leave the login waiting and start no exchange, so the true answer
    // below can still be taken.
    EXPECT_EQ(session->state(), State::CreatedOpening);
    EXPECT_TRUE(exchanges_.empty());

    // The code is exchanged over the session's own connection, with the verifier of the
    // challenge, which went nowhere else.
    exchangeGives(kToken, 3600, "public_profile,email");
    ASSERT_TRUE(session->handleOpenURL("fb1234567890://authorize/?code=the-code&state=" +
                                       stateParameter()));
    EXPECT_TRUE(states.empty()) << "open only once the exchange answers";
    ASSERT_TRUE(runUntil([&] { return !states.empty(); }));
    ASSERT_EQ(exchanges_.size(), 1u);
    const auto& exchange = exchanges_[0];
    EXPECT_EQ(exchange.formValue("client_id"), "1234567890");
    EXPECT_EQ(exchange.formValue("redirect_uri"), "fb1234567890://authorize/");
    EXPECT_EQ(exchange.formValue("code"), "the-code");
    // The verifier first appears in the exchange. Hashing it must give the challenge sent earlier,
    // which ties the two steps together, and the address must not contain it.
    const std::string verifier = exchange.formValue("code_verifier").value_or("");
    EXPECT_TRUE(kits::ProofKey::isWellFormed(verifier)) << verifier;
    EXPECT_EQ(kits::ProofKey::challengeOf(verifier), challenge);
    EXPECT_EQ(handedURLs_[0].find(verifier), std::string::npos);
    EXPECT_EQ(states, std::vector<State>{State::Open});
    EXPECT_FALSE(lastError.has_value());
    EXPECT_EQ(session->accessToken(), kToken);
    // Counted from the answer's expires_in of 3600 seconds on the fixture's clock, which the tests
    // can move forward.
    EXPECT_DOUBLE_EQ(session->expirationDate(), clock().now() + 3600);
    EXPECT_TRUE(session->hasPermissions({"public_profile", "email"}));
    // Asked for, but missing from the granted list of the exchange, so the session does not have
    // it.
    EXPECT_FALSE(session->hasPermissions({"user_friends"}));

    // The next launch finds the token and opens without the browser.
    auto next = FacebookSession::make({"public_profile"});
    // The cached token is found when the session is made, before open() is called.
    EXPECT_EQ(next->state(), State::CreatedTokenLoaded);
    EXPECT_TRUE(next->open(FacebookSession::LoginBehavior::WithFallbackToWebView, nullptr));
    // No waiting is needed this time: opening from the cache finishes within open(), and the count
    // of handed addresses below stays at one.
    EXPECT_TRUE(next->isOpen());
    EXPECT_EQ(next->accessToken(), kToken);
    // This session asked for public_profile alone; the email permission can only come from what
    // was cached with the token.
    EXPECT_TRUE(next->hasPermissions({"public_profile", "email"}));
    EXPECT_EQ(handedURLs_.size(), 1u);

    // The token is in the keychain's encrypted store only, never in a clear file.
    for (const auto& root : {sandbox(), keychainDir()}) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
            // Directories are listed as well, and they have no content to read.
            if (!entry.is_regular_file())
                continue;
            // Binary mode keeps the bytes as they are, so the token would be found even in a file
            // that is not text.
            std::ifstream in(entry.path(), std::ios::binary);
            const std::string content((std::istreambuf_iterator<char>(in)),
                                      std::istreambuf_iterator<char>());
            EXPECT_EQ(content.find(kToken), std::string::npos) << entry.path();
        }
    }
}

// With the local world's owner key, the login dialog carries the owner's ticket for its own
// state and challenge (HMAC-SHA256 of "facebook\n<state>\n<challenge>" under the key); without
// it, none.
TEST_F(FacebookSessionTest, TheLoginDialogCarriesTheOwnersTicketForItsStateAndChallenge) {
    // The session is not kept, since the test looks only at the address it handed out.
    FacebookSession::make({"public_profile"})
        ->open(FacebookSession::LoginBehavior::WithFallbackToWebView, nullptr);
    EXPECT_EQ(handed("owner_ticket"), std::nullopt);
    // Set between two otherwise equal logins, so the ticket's appearance can be put down to the
    // key.
    foundation::Config::shared().set("standIn.ownerKey", "owner-key-0123");
    FacebookSession::make({"public_profile"})
        ->open(FacebookSession::LoginBehavior::WithFallbackToWebView, nullptr);
    ASSERT_EQ(handedURLs_.size(), 2u);
    const std::string state = stateParameter();
    ASSERT_EQ(state.size(), 32u);
    const std::string challenge = handed("code_challenge").value_or("");
    // Computed again from the state and challenge of the same address; a ticket made for another
    // login would not match.
    EXPECT_EQ(handed("owner_ticket"),
              security::Digest::hex(security::Digest::hmacSha256(
                  security::bytesOf("owner-key-0123"),
                  security::bytesOf("facebook\n" + state + "\n" + challenge))));
    // Each sign-in its own challenge.
    FacebookSession::make({"public_profile"})
        ->open(FacebookSession::LoginBehavior::WithFallbackToWebView, nullptr);
    // The copy is the second login's challenge, compared with the one in the third login's
    // address.
    EXPECT_NE(handed("code_challenge"), challenge);
}

// The answer counts only as a code its exchange turns into a token: a token in the address (it
// passed through command lines) or a refused exchange signs nobody in, and the request does not
// end while its answer is exchanged, whatever comes meanwhile, unless the session closes.
TEST_F(FacebookSessionTest, OnlyACodeTheExchangeAcceptsOpensTheSession) {
    // One way an answer fails, with the exchange's reply, whether an exchange should happen at all
    // and the description the user gets.
    struct Case {
        const char* what;
        std::string answer;  // after "fb1234567890://authorize/"
        CannedResponse exchange;
        bool exchanged;
        const char* description;
    };
    // Each answer ends in "state=" so that the login's own state can be appended. The token in the
    // address fails without an exchange. A refused exchange passes on Graph's own message, while a
    // reply without a token gets a text of the session's.
    const Case cases[] = {
        {"a token in the address", "#access_token=t&expires_in=60&state=",
         CannedResponse::json({{"access_token", "x"}}), false, "The Facebook login failed."},
        {"an exchange refused", "?code=c&state=",
         CannedResponse::json(
             {{"error",
               {{"message", "The code verifier does not match the code's challenge."},
                {"type", "OAuthException"},
                {"code", 100}}}},
             400),
         true, "The code verifier does not match the code's challenge."},
        {"an exchange without a token", "?code=c&state=", CannedResponse::json(Json::object()),
         true, "Facebook gave no access token."},
    };
    for (const auto& c : cases) {
        // Emptied for each row, so that the count below is 1 or 0 for this login alone.
        exchanges_.clear();
        exchangeAnswer_ = c.exchange;
        auto session = FacebookSession::make({"public_profile"});
        std::vector<State> states;
        std::optional<foundation::Error> error;
        session->open(
            FacebookSession::LoginBehavior::WithFallbackToWebView,
            [&](FacebookSession&, State state, const std::optional<foundation::Error>& e) {
                states.push_back(state);
                error = e;
            });
        // True in all the rows: the answer carries the right state and is taken, even though the
        // login it belongs to then fails.
        EXPECT_TRUE(
            session->handleOpenURL("fb1234567890://authorize/" + c.answer + stateParameter()))
            << c.what;
        runUntilQuiet();
        EXPECT_EQ(exchanges_.size(), c.exchanged ? 1u : 0u) << c.what;
        // Exactly one report to the handler, with no passing through Open on the way.
        EXPECT_EQ(states, std::vector<State>{State::ClosedLoginFailed}) << c.what;
        ASSERT_TRUE(error.has_value()) << c.what;
        EXPECT_EQ(foundation::json::string(error->userInfo(), kits::kFacebookLoginFailedReasonKey),
                  kits::kFacebookReasonLoginFailed)
            << c.what;
        EXPECT_EQ(foundation::json::string(error->userInfo(), foundation::kLocalizedDescriptionKey),
                  c.description)
            << c.what;
        EXPECT_TRUE(session->accessToken().empty()) << c.what;
    }

    // Coming back to the front while the answer is exchanged gives nothing up; a second answer
    // meanwhile changes nothing.
    exchangeGives(kToken);
    auto session = FacebookSession::make({"public_profile"});
    std::vector<State> states;
    session->open(FacebookSession::LoginBehavior::WithFallbackToWebView,
                  [&](FacebookSession&, State state, const std::optional<foundation::Error>&) {
                      states.push_back(state);
                  });
    exchanges_.clear();
    // Kept because two answers are sent for the same login, the second while the first one's code
    // is being exchanged.
    const std::string state = stateParameter();
    ASSERT_TRUE(session->handleOpenURL("fb1234567890://authorize/?code=c&state=" + state));
    // For a login still waiting on the browser this call means giving up. Here the code has
    // already arrived, so it must change nothing.
    session->handleDidBecomeActive();
    // The repeated answer is still reported as taken, but its code is dropped: the count below
    // stays at one exchange.
    EXPECT_TRUE(session->handleOpenURL("fb1234567890://authorize/?code=other&state=" + state));
    runUntilQuiet();
    EXPECT_EQ(states, std::vector<State>{State::Open});
    EXPECT_EQ(exchanges_.size(), 1u);

    // A session closed meanwhile stays closed: the exchange's answer is nobody's.
    auto closed = FacebookSession::make({"public_profile"});
    // The login above cached its token, which a new session would load and open with. It is
    // cleared and another session made, so that the next login has to go through the browser.
    closed->closeAndClearTokenInformation();
    closed = FacebookSession::make({"public_profile"});
    states.clear();
    closed->open(FacebookSession::LoginBehavior::WithFallbackToWebView,
                 [&](FacebookSession&, State state, const std::optional<foundation::Error>&) {
                     states.push_back(state);
                 });
    ASSERT_TRUE(
        closed->handleOpenURL("fb1234567890://authorize/?code=c&state=" + stateParameter()));
    // Closes after the code was taken but before its exchange is answered; running on afterwards
    // lets the late reply arrive.
    closed->close();
    runUntilQuiet();
    EXPECT_FALSE(closed->isOpen());
    EXPECT_TRUE(closed->accessToken().empty());
    // Closing ends the login with one failure report, and the late reply adds no Open after it.
    EXPECT_EQ(states, (std::vector<State>{State::ClosedLoginFailed}));
}

// The identity the session last signed in as is named to the dialog as the one to offer, and
// stays when the session is closed and its token forgotten (a log-out), as a browser stays
// signed in at the network.
TEST_F(FacebookSessionTest, TheIdentityLastSignedInAsIsNamedToTheDialog) {
    auto first = FacebookSession::make({"public_profile"});
    first->open(FacebookSession::LoginBehavior::WithFallbackToWebView, nullptr);
    // Nobody has signed in yet, so there is no identity to name.
    EXPECT_EQ(handed("login_hint"), std::nullopt);
    ASSERT_TRUE(answerWithCode(*first));
    first->closeAndClearTokenInformation();
    auto next = FacebookSession::make({"public_profile"});
    // Confirms that the token is gone. With a cached token the next open would skip the browser
    // and hand out no address to look at.
    ASSERT_EQ(next->state(), State::Created);
    next->open(FacebookSession::LoginBehavior::WithFallbackToWebView, nullptr);
    // The user_id from the first login's exchange, which outlives the clearing of the token.
    EXPECT_EQ(handed("login_hint"), "10001");
}

// The token lasts 3600 seconds and the clock moves 3601, one second past its end. A new session
// then starts as Created instead of loading it.
TEST_F(FacebookSessionTest, ExpiredCachedTokenIsNotUsed) {
    openSession();
    advance(3601);
    EXPECT_EQ(FacebookSession::make()->state(), State::Created);
}

// A login that ends without a token, and the reason it must report. A callback that is not empty
// ends in "state=", to which the test appends the login's state.
struct CancelCase {
    const char* name;
    FacebookSession::LoginBehavior behavior;
    const char* callback;  // empty: the program comes back to the front without an answer
    const char* reason;
};

// The session fixture run once for each CancelCase, which the test reads through GetParam().
class FacebookLoginCancelTest : public FacebookSessionTest,
                                public ::testing::WithParamInterface<CancelCase> {};

// Ends a waiting login in the way the case describes and checks the error its handler gets. Coming
// back to the front with no answer counts as a cancellation, just as an explicit refusal in the
// browser does.
TEST_P(FacebookLoginCancelTest, CancelledLoginEndsWithTheReason) {
    auto session = FacebookSession::make({"public_profile"});
    std::vector<State> states;
    std::optional<foundation::Error> error;
    session->open(GetParam().behavior,
                  [&](FacebookSession&, State state, const std::optional<foundation::Error>& e) {
                      states.push_back(state);
                      error = e;
                  });
    // Converted to a string because the field is a plain pointer, and comparing it with a literal
    // would compare addresses.
    if (std::string(GetParam().callback).empty()) {
        session->handleDidBecomeActive();
    } else {
        EXPECT_TRUE(session->handleOpenURL(std::string(GetParam().callback) + stateParameter()));
    }
    // Checked straight away, without running anything: an answer that carries no code needs no
    // exchange, so the login ends within the call.
    EXPECT_EQ(states, std::vector<State>{State::ClosedLoginFailed});
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->domain, kits::kFacebookErrorDomain);
    EXPECT_EQ(error->code, kits::kFacebookLoginFailedOrCancelled);
    EXPECT_EQ(foundation::json::string(error->userInfo(), kits::kFacebookLoginFailedReasonKey),
              GetParam().reason);
    EXPECT_TRUE(session->accessToken().empty());
}

// The first two rows send the same answer, and the login behaviour alone decides which
// cancellation reason is reported. An error other than the user's denial, as in the last row, is a
// failed login and not a cancelled one. The names become part of the test names, so they may hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, FacebookLoginCancelTest,
    ::testing::Values(
        CancelCase{"Browser", FacebookSession::LoginBehavior::WithFallbackToWebView,
                   "fb1234567890://authorize/?error=access_denied&error_reason=user_denied&state=",
                   kits::kFacebookReasonUserCancelledLogin},
        CancelCase{"WebView", FacebookSession::LoginBehavior::ForcingWebView,
                   "fb1234567890://authorize/?error=access_denied&error_reason=user_denied&state=",
                   kits::kFacebookReasonInlineLoginCancelled},
        CancelCase{"CameBackWithoutAnswer", FacebookSession::LoginBehavior::WithFallbackToWebView,
                   "", kits::kFacebookReasonUserCancelledLogin},
        CancelCase{"Refused", FacebookSession::LoginBehavior::WithFallbackToWebView,
                   "fb1234567890://authorize/?error=server_error&error_description=Down&state=",
                   kits::kFacebookReasonLoginFailed}),
    [](const auto& info) { return std::string(info.param.name); });

// The handler does receive an error object; it is its reason that says the system login was
// disallowed without one.
TEST_F(FacebookSessionTest, DeviceAccountLoginIsDisallowedWithoutAnError) {
    auto session = FacebookSession::make({"public_profile"});
    std::optional<foundation::Error> error;
    session->open(
        FacebookSession::LoginBehavior::UseSystemAccountIfPresent,
        [&](FacebookSession&, State, const std::optional<foundation::Error>& e) { error = e; });
    // Unlike a missing browser, this failure arrives later: open() returns with the session still
    // opening, and the handler is called while the test waits.
    EXPECT_EQ(session->state(), State::CreatedOpening);
    ASSERT_TRUE(runUntil([&] { return error.has_value(); }));
    EXPECT_EQ(session->state(), State::ClosedLoginFailed);
    EXPECT_EQ(foundation::json::string(error->userInfo(), kits::kFacebookLoginFailedReasonKey),
              kits::kFacebookReasonSystemLoginDisallowedWithoutError);
    // The session does not fall back to the browser with this behaviour.
    EXPECT_TRUE(handedURLs_.empty());
}

TEST_F(FacebookSessionTest, NoBrowserFailsTheLogin) {
    // Replaces the hook from SetUp with one that refuses everything, as a desktop without a
    // browser would.
    kits::DesktopHandoff::shared().setHook([](const std::string&, bool) { return false; });
    auto session = FacebookSession::make({"public_profile"});
    std::optional<foundation::Error> error;
    session->open(
        FacebookSession::LoginBehavior::WithFallbackToWebView,
        [&](FacebookSession&, State, const std::optional<foundation::Error>& e) { error = e; });
    // The refusal is known as soon as the address is handed over, so the session has failed by the
    // time open() returns.
    EXPECT_EQ(session->state(), State::ClosedLoginFailed);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(foundation::json::string(error->userInfo(), kits::kFacebookLoginFailedReasonKey),
              kits::kFacebookReasonLoginFailed);
}

// Clearing acts on the session, on its handler's reports and on the cache that later sessions
// read.
TEST_F(FacebookSessionTest, CloseAndClearForgetsTheToken) {
    auto session = FacebookSession::make({"public_profile"});
    std::vector<State> states;
    session->open(FacebookSession::LoginBehavior::WithFallbackToWebView,
                  [&](FacebookSession&, State state, const std::optional<foundation::Error>&) {
                      states.push_back(state);
                  });
    answerWithCode(*session);
    session->closeAndClearTokenInformation();
    // The handler given to open() stays in use after the login: it also hears of the closing.
    EXPECT_EQ(states, (std::vector<State>{State::Open, State::Closed}));
    EXPECT_FALSE(session->isOpen());
    EXPECT_TRUE(session->accessToken().empty());
    // A new session starts empty, so the token is gone from the cache and not just from the closed
    // object.
    EXPECT_EQ(FacebookSession::make()->state(), State::Created);
    // A closed session cannot be opened again; another login needs a new one.
    EXPECT_FALSE(session->open(FacebookSession::LoginBehavior::WithFallbackToWebView, nullptr));
}

// Each request waiting for the browser is known by its state to the user's other programs, so
// that the answer reaches this one whichever the desktop hands it to; an ended one is not.
TEST_F(FacebookSessionTest, ARequestWaitingForTheBrowserIsKnownByItsState) {
    testsupport::RuntimeFolder runtime(sandbox() / "runtime");
    auto& pending = kits::PendingSignIns::shared();
    const std::string program = (sandbox() / "program").string();
    // Set before the first login, because a program without a key of its own registers no
    // requests.
    pending.setOwnKey(program);
    // Everything but the state, which each answer appends.
    const std::string answer = "fb1234567890://authorize/?code=c&state=";

    // A login: known while it waits and while its answer is exchanged, forgotten once it ends.
    auto session = FacebookSession::make({"public_profile"});
    session->open(FacebookSession::LoginBehavior::WithFallbackToWebView, nullptr);
    // Copied now, since stateParameter() follows the newest address and would change with the next
    // request.
    const std::string login = stateParameter();
    EXPECT_EQ(kits::PendingSignIns::ownerOf(login), program);
    ASSERT_TRUE(session->handleOpenURL(answer + login));
    // The code has been taken but its exchange has not run yet, so the request still counts as
    // waiting.
    EXPECT_EQ(kits::PendingSignIns::ownerOf(login), program);
    EXPECT_TRUE(pending.waitsForAnswer());
    ASSERT_TRUE(runUntil([&] { return session->isOpen(); }));
    // The entry goes with the end of the login, so an answer arriving later finds no owner for
    // this state.
    EXPECT_EQ(kits::PendingSignIns::ownerOf(login), std::nullopt);

    // A permission request: forgotten once cancelled; a dialog: once the session closes.
    session->requestNewReadPermissions({"user_photos"}, nullptr);
    // Each request gets a state of its own; the login's is already forgotten at this point.
    const std::string permissions = stateParameter();
    EXPECT_EQ(kits::PendingSignIns::ownerOf(permissions), program);
    // Gives up the permission request only. The session stays open, which the dialog that follows
    // relies on.
    session->handleDidBecomeActive();
    EXPECT_EQ(kits::PendingSignIns::ownerOf(permissions), std::nullopt);
    session->presentRequestsDialog("Join me", "", {{"to", "555"}}, nullptr);
    const std::string dialog = stateParameter();
    EXPECT_EQ(kits::PendingSignIns::ownerOf(dialog), program);
    // The dialog was still unanswered; closing the session ends it and takes its state out of the
    // register.
    session->close();
    EXPECT_EQ(kits::PendingSignIns::ownerOf(dialog), std::nullopt);

    // A program that listens for no hand-off registers nothing.
    pending.setOwnKey(std::nullopt);
    auto unheard = FacebookSession::make({"public_profile"});
    unheard->open(FacebookSession::LoginBehavior::WithFallbackToWebView, nullptr);
    EXPECT_EQ(kits::PendingSignIns::ownerOf(stateParameter()), std::nullopt);
}

// A choice made in a tab the browser kept of a sign-in that ended (finished, cancelled, or
// replaced by a newer one) is known as such, so that the person can be told; the answer the
// session waits on, a refusal, another application's answer or a dialog's are not.
TEST_F(FacebookSessionTest, AChoiceOfAnEndedSignInIsKnownAsSuch) {
    // An accepted answer except for its state, which decides whose choice it is.
    const std::string choice = "fb1234567890://authorize/?code=c&state=";
    auto session = FacebookSession::make({"public_profile"});
    session->open(FacebookSession::LoginBehavior::WithFallbackToWebView, nullptr);
    // Kept for the rest of the test, as the second login replaces the last address.
    const std::string first = stateParameter();
    EXPECT_FALSE(session->isChoiceOfAnEndedSignIn(choice + first)) << "the one it waits on";
    // Coming back to the front without an answer gives the login up, and with that its state
    // becomes one of an ended sign-in.
    session->handleDidBecomeActive();
    ASSERT_EQ(session->state(), State::ClosedLoginFailed);
    // Given up: its tab's choice came too late.
    EXPECT_TRUE(session->isChoiceOfAnEndedSignIn(choice + first));

    // Another session object is asked about the first one's state, so ended sign-ins are
    // remembered beyond the session that started them.
    auto next = FacebookSession::make({"public_profile"});
    next->open(FacebookSession::LoginBehavior::WithFallbackToWebView, nullptr);
    const std::string second = stateParameter();
    // Only an answer to this application's login, carrying a code and the state of an ended
    // request, counts. The code may stand in the query or after the "#", but an empty one does not
    // count. The state still waited on, a refusal, another application's scheme, a dialog's answer
    // and an unrelated address all give false.
    const struct {
        std::string url;
        bool ended;
    } cases[] = {
        {choice + first, true},
        {"fb1234567890://authorize/#code=c&state=" + first, true},
        {choice + second, false},
        {"fb1234567890://authorize/?error=access_denied&error_reason=user_denied&state=" + first,
         false},
        {"fb1234567890://authorize/?code=&state=" + first, false},
        {"fb999://authorize/?code=c&state=" + first, false},
        {"fb1234567890://dialog/apprequests?request=1&state=" + first, false},
        {"lirvane://x/home", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(next->isChoiceOfAnEndedSignIn(c.url), c.ended) << c.url;
    // Finished: its own choice, come again, is one of an ended sign-in too.
    exchangeGives(kToken);
    ASSERT_TRUE(answerWithCode(*next));
    ASSERT_TRUE(next->isOpen());
    EXPECT_TRUE(next->isChoiceOfAnEndedSignIn(choice + second));
    // Asking about a choice only looks: the single exchange is that of the login itself.
    EXPECT_EQ(exchanges_.size(), 1u);
}

// Permissions are added to a session that is already open, through another round in the browser,
// first with success and then with a refusal.
TEST_F(FacebookSessionTest, PublishPermissionsAreAskedOnTheOpenSession) {
    auto session = openSession();
    std::vector<std::optional<foundation::Error>> answers;
    session->requestNewPublishPermissions(
        {"publish_actions"}, FacebookSession::Audience::Friends,
        [&](FacebookSession&, const std::optional<foundation::Error>& e) { answers.push_back(e); });
    EXPECT_EQ(handed("auth_type"), "rerequest");
    // Only the new permission is asked for; those already held are not repeated.
    EXPECT_EQ(handed("scope"), "publish_actions");
    EXPECT_EQ(handed("default_audience"), "friends");
    // This reply lists no granted permissions, so the one asked for is taken as granted and joins
    // the three the session already had.
    exchangeGives("new-token", 60);
    ASSERT_TRUE(answerWithCode(*session));
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_FALSE(answers[0].has_value());
    EXPECT_TRUE(
        session->hasPermissions({"public_profile", "user_friends", "email", "publish_actions"}));
    // The exchange gives a new token, which replaces the one from the login.
    EXPECT_EQ(session->accessToken(), "new-token");

    session->requestNewReadPermissions(
        {"user_photos"},
        [&](FacebookSession&, const std::optional<foundation::Error>& e) { answers.push_back(e); });
    session->handleOpenURL(
        "fb1234567890://authorize/?error=access_denied&error_reason=user_denied&state=" +
        stateParameter());
    ASSERT_EQ(answers.size(), 2u);
    // A refusal here reports a reason of its own, different from that of a cancelled login, and
    // costs the session nothing: it stays open without the new permission.
    ASSERT_TRUE(answers[1].has_value());
    EXPECT_EQ(foundation::json::string(answers[1]->userInfo(), kits::kFacebookLoginFailedReasonKey),
              kits::kFacebookReasonReauthorizeCancelledByUser);
    EXPECT_TRUE(session->isOpen());
    EXPECT_FALSE(session->hasPermissions({"user_photos"}));
}

TEST_F(FacebookSessionTest, RequestDialogInvitesOneFriend) {
    auto session = openSession();
    std::vector<FacebookSession::DialogResult> results;
    // Shared by the first two dialogs, both of which must end without an error. The third expects
    // one and brings its own handler.
    auto handler = [&](FacebookSession::DialogResult result, const std::string&,
                       const std::optional<foundation::Error>& e) {
        EXPECT_FALSE(e.has_value());
        results.push_back(result);
    };
    // An access_token among the parameters must not reach the browser, where it would be part of
    // the address; the search for kToken below checks that it was dropped.
    session->presentRequestsDialog("Join me", "", {{"to", "555"}, {"access_token", kToken}},
                                   handler);
    EXPECT_EQ(handedURLs_.back().rfind("https://dialog.test/dialog/apprequests?", 0), 0u);
    EXPECT_EQ(handed("to"), "555");
    EXPECT_EQ(handed("message"), "Join me");
    // The title was passed as an empty text and is left out of the address instead of being sent
    // empty.
    EXPECT_EQ(handed("title"), std::nullopt);
    EXPECT_EQ(handedURLs_.back().find(kToken), std::string::npos);
    // Decoded, the query holds "to[0]=555" and a request number, which makes the dialog completed.
    EXPECT_TRUE(session->handleOpenURL(
        "fb1234567890://dialog/apprequests?request=98765&to%5B0%5D=555&state=" + stateParameter()));

    // A second dialog on the same session, with a new state. Its answer has an error code and no
    // request number, and is reported as not completed rather than as an error.
    session->presentRequestsDialog("Join me", "", {{"to", "555"}}, handler);
    EXPECT_TRUE(session->handleOpenURL("fb1234567890://dialog/apprequests?error_code=4201&state=" +
                                       stateParameter()));
    EXPECT_EQ(results, (std::vector{FacebookSession::DialogResult::Completed,
                                    FacebookSession::DialogResult::NotCompleted}));

    // On a closed session the dialog does not go to the browser: its handler is called with the
    // error before presentRequestsDialog returns.
    session->close();
    std::optional<foundation::Error> error;
    session->presentRequestsDialog("Join me", "", {{"to", "555"}},
                                   [&](FacebookSession::DialogResult, const std::string&,
                                       const std::optional<foundation::Error>& e) { error = e; });
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->code, kits::kFacebookSessionNotOpen);
}

TEST_F(FacebookSessionTest, GraphMeCarriesTheToken) {
    service_.route("GET", "/facebook/me",
                   CannedResponse::json({{"id", "10001"}, {"name", "Alice A"}}));
    // The returned session is not needed here, because the helper has made it the active one.
    openSession();
    std::optional<Json> result;
    FacebookRequest::requestForMe().start(
        [&](const Json& value, const std::optional<foundation::Error>& error) {
            EXPECT_FALSE(error.has_value());
            result = value;
        });
    ASSERT_TRUE(runUntil([&] { return result.has_value(); }));
    EXPECT_EQ(foundation::json::string(*result, "id"), "10001");
    const auto request = service_.lastRequest();
    // The token travels in the header and the query stays empty, so it does not become part of the
    // request's address.
    EXPECT_EQ(request->header("Authorization"), "OAuth " + std::string(kToken));
    EXPECT_TRUE(request->query.empty());

    std::optional<Json> friends;
    service_.route("GET", "/facebook/me/friends", CannedResponse::json({{"data", Json::array()}}));
    // This path starts with a slash and the photo upload's does not; both end up under the same
    // "/facebook/" prefix.
    FacebookRequest(FacebookSession::activeSession(), "/me/friends",
                    Json{{"fields", "id,name"}, {"limit", 100}})
        .start(
            [&](const Json& value, const std::optional<foundation::Error>&) { friends = value; });
    ASSERT_TRUE(runUntil([&] { return friends.has_value(); }));
    EXPECT_EQ(service_.lastRequest()->queryValue("fields"), "id,name");
    // Given as a number and sent as text, like any query value.
    EXPECT_EQ(service_.lastRequest()->queryValue("limit"), "100");
    EXPECT_EQ(service_.lastRequest()->query.find(kToken), std::string::npos);
}

TEST_F(FacebookSessionTest, PhotoUploadIsAMultipartPost) {
    service_.route("POST", "/facebook/me/photos",
                   CannedResponse::json({{"id", "photo-1"}, {"post_id", "p"}}));
    auto session = openSession();
    // The length is given because the text contains a zero byte; without it the string would end
    // after the first four of its ten bytes.
    const std::string jpeg("\xFF\xD8\xFF\xE0\x00\x10JFIF", 10);
    // One upload with a message and one without, to show that the field is optional.
    for (const bool withMessage : {true, false}) {
        Json parameters = Json::object();
        if (withMessage)
            parameters["message"] = "Sunset";
        FacebookRequest request(session, "me/photos", parameters, "POST");
        request.addImage("source", jpeg);
        bool done = false;
        request.start([&](const Json& value, const std::optional<foundation::Error>& error) {
            EXPECT_FALSE(error.has_value());
            EXPECT_EQ(foundation::json::string(value, "id"), "photo-1");
            done = true;
        });
        ASSERT_TRUE(runUntil([&] { return done; }));
        const auto recorded = service_.lastRequest();
        EXPECT_EQ(recorded->method, "POST");
        EXPECT_EQ(recorded->header("Authorization"), "OAuth " + std::string(kToken));
        const auto* source = recorded->part("source");
        // part() returns a pointer that can be null, so this has to stop the test before the
        // content is read.
        ASSERT_NE(source, nullptr);
        EXPECT_EQ(source->content, jpeg);
        // The test names no type for the image; the request supplies this one for the JPEG data.
        EXPECT_EQ(source->contentType, "image/jpeg");
        // Without a message the field is missing altogether, which is not the same as being sent
        // empty.
        EXPECT_EQ(recorded->formValue("message"),
                  withMessage ? std::optional<std::string>("Sunset") : std::nullopt);
    }
}

// An answer from Graph and what its error must hold: the code, whether the parsed body comes with
// it, and whether a refusal is kept.
struct GraphErrorCase {
    const char* name;
    CannedResponse answer;
    long code;
    bool carriesJSON;
    // A local world's refusal of another user's program, kept under "error" for the application.
    bool carriesRefusal = false;
};

// The session fixture run once for each GraphErrorCase.
class FacebookGraphErrorTest : public FacebookSessionTest,
                               public ::testing::WithParamInterface<GraphErrorCase> {};

// Sends the same request for each answer and checks what the error carries along for the caller.
TEST_P(FacebookGraphErrorTest, FailedAnswersGiveAClearError) {
    service_.route("GET", "/facebook/me", GetParam().answer);
    openSession();
    std::optional<foundation::Error> error;
    // Kept apart from the error, so a reply that wrongly had none would end the wait and fail the
    // assertion after it, instead of running into the time limit.
    bool answered = false;
    FacebookRequest::requestForMe().start(
        [&](const Json&, const std::optional<foundation::Error>& e) {
            error = e;
            answered = true;
        });
    ASSERT_TRUE(runUntil([&] { return answered; }));
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->domain, kits::kFacebookErrorDomain);
    EXPECT_EQ(error->code, GetParam().code);
    EXPECT_EQ(
        foundation::json::get(error->userInfo(), kits::kFacebookParsedJSONResponseKey) != nullptr,
        GetParam().carriesJSON);
    const Json* refusal = foundation::json::get(error->userInfo(), "error");
    EXPECT_EQ(refusal != nullptr, GetParam().carriesRefusal);
    // Entered only when a refusal is there; whether it should be was settled by the expectation
    // above.
    if (refusal) {
        EXPECT_EQ(foundation::json::string(*refusal, "code"), "err.403");
    }
    EXPECT_FALSE(error->localizedDescription().empty());
}

// The first two rows both have an "error" object in their body, yet only the second, whose code is
// a text, is kept under "error". A failing status with an HTML page is still an HTTP error, just
// without a parsed body. The last row has no failing status, and its cut-off JSON gives the code
// for a bad answer.
INSTANTIATE_TEST_SUITE_P(
    Answers, FacebookGraphErrorTest,
    ::testing::Values(
        GraphErrorCase{
            "ExpiredToken",
            CannedResponse::json(
                {{"error", {{"message", "Invalid OAuth access token."}, {"code", 190}}}}, 401),
            kits::kFacebookHTTPError, true},
        GraphErrorCase{"ALocalWorldsRefusal",
                       CannedResponse::json({{"status", 0},
                                             {"error", {{"code", "err.403"}, {"message", "no"}}}},
                                            403),
                       kits::kFacebookHTTPError, true, true},
        GraphErrorCase{"ServerPage", CannedResponse::text("<html>oops</html>", "text/html", 500),
                       kits::kFacebookHTTPError, false},
        GraphErrorCase{"BadJSON", CannedResponse::text("{\"id\":", "application/json"),
                       kits::kFacebookBadAnswer, false}),
    [](const auto& info) { return std::string(info.param.name); });

// No session is opened here, so the request has no token to send and must end with an error.
TEST_F(FacebookSessionTest, GraphRequestWithoutAnOpenSessionFails) {
    std::optional<foundation::Error> error;
    FacebookRequest::requestForMe().start(
        [&](const Json&, const std::optional<foundation::Error>& e) { error = e; });
    // The error comes through the handler, as for a failed answer, so callers need only one place
    // to deal with it.
    ASSERT_TRUE(runUntil([&] { return error.has_value(); }));
    EXPECT_EQ(error->code, kits::kFacebookSessionNotOpen);
    // The request was turned down before anything was sent to the service.
    EXPECT_EQ(service_.requestCount(), 0u);
}

}  // namespace

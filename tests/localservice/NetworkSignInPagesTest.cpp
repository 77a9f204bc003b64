// The stand-in networks' sign-in pages, followed link by link and form by form as a browser
// would: they offer the identity the asking program names beside a new one, change nothing but
// through their own pages' posts with the proof each choice carries, send the person back only to
// the application, and give it only what the program that asked can use: a Facebook code its
// proof key's verifier exchanges once and soon, a Twitter verifier its request token's secret
// signs the exchange of.

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "LocalServiceTestSupport.h"
#include "NetworkSignInPages.h"
#include "platform/foundation/CompilerWarnings.h"
#include "platform/kits/OAuth1.h"
#include "platform/kits/ProofKey.h"
#include "platform/net/FormURLEncoding.h"
#include "support/TestFixture.h"

namespace {

using localservicetest::Answer;
using localservicetest::Harness;

// The href of the link whose text is `text` on a page, unescaped as a browser reads it.
std::string linkTo(const std::string& html, const std::string& text) {
    const auto end = html.find("\">" + text + "</a>");
    if (end == std::string::npos)
        return "";
    const auto start = html.rfind("href=\"", end);
    if (start == std::string::npos)
        return "";
    std::string href = html.substr(start + 6, end - start - 6);
    std::string out;
    for (std::size_t i = 0; i < href.size(); ++i) {
        if (href.compare(i, 5, "&amp;") == 0) {
            out += '&';
            i += 4;
        } else {
            out += href[i];
        }
    }
    return out;
}

std::map<std::string, std::string> fieldsOf(const std::string& text) {
    std::map<std::string, std::string> fields;
    for (auto& [name, value] : net::FormURLEncoding::parseQueryString(text))
        fields[name] = value;
    return fields;
}

// RFC 7636's own example (appendix B): a verifier and its S256 challenge.
constexpr const char* kVerifier = "dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk";
constexpr const char* kChallenge = "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM";

class NetworkSignInPagesTest : public testsupport::Fixture {
  protected:
    void SetUp() override {
        Fixture::SetUp();
        world = std::make_unique<Harness>(sandbox() / "world");
        browser = std::make_unique<localservicetest::Client>(world->service->port());
    }
    void TearDown() override {
        browser.reset();
        world.reset();
        Fixture::TearDown();
    }
    std::string sessions(const std::string& network) {
        return std::to_string(
            world->service->world()
                .db()
                .integer("SELECT COUNT(*) FROM network_sessions WHERE network = ?", {network})
                .value_or(-1));
    }
    // A session the network opened for an identity, as a person's sign-in there does.
    void signedInOnNetwork(const std::string& network, const std::string& identity,
                           const std::string& name) {
        ASSERT_TRUE(world
                        ->postAsNetwork("/dev/networkSession/v1",
                                        {{"network", network},
                                         {"identity", identity},
                                         {"token", network + "-token-" + identity},
                                         {"tokenSecret", network + "-secret-" + identity},
                                         {"name", name}})
                        .ok());
    }

    // --- Facebook ----------------------------------------------------------------------

    // The dialog's address for the sign-in `state`, as the person's program writes it into the
    // page it opens in the browser: asking for a code bound to `challenge`, naming `hint` as the
    // identity it signed in as last, and with `ticket` (the owner's for the state and challenge
    // when not given).
    std::string dialog(const std::string& state, const std::string& hint = "",
                       const std::optional<std::string>& ticket = std::nullopt,
                       const std::string& challenge = kChallenge, const Json& changes = {}) {
        Json query{{"client_id", "lirvanelocal"},
                   {"redirect_uri", "fblirvanelocal://authorize/"},
                   {"response_type", "code"},
                   {"code_challenge", challenge},
                   {"code_challenge_method", "S256"},
                   {"state", state},
                   {"owner_ticket",
                    ticket.value_or(world->ownerTicket("facebook", state + "\n" + challenge))}};
        if (!hint.empty())
            query["login_hint"] = hint;
        if (changes.is_object())
            query.update(changes);
        return "/facebook/dialog/oauth?" + net::FormURLEncoding::queryStringFromParameters(query);
    }
    // The form of a page whose button reads `text`, posted as the browser showing the page
    // posts it (with the page's origin).
    Answer postForm(const std::string& html, const std::string& text) {
        const auto form = localservicetest::formWithButton(html, text);
        if (form.action.empty())
            return Answer{};
        return browser->post(form.action, form.fields, {{"Origin", world->service->baseURL()}});
    }
    // The code the dialog of `state` gives in the browser for the choice `choice`.
    std::string codeFor(const std::string& state, const std::string& choice,
                        const std::string& hint = "") {
        Answer page = browser->get(dialog(state, hint));
        Answer back = postForm(page.body, choice);
        const std::string prefix = "fblirvanelocal://authorize/?";
        if (back.status != 303 || back.location.rfind(prefix, 0) != 0)
            return "";
        auto answer = fieldsOf(back.location.substr(prefix.size()));
        return answer["state"] == state ? answer["code"] : "";
    }
    // The program's exchange of a code, over its own connection.
    Answer exchange(const std::string& code, const std::optional<std::string>& verifier,
                    const std::string& client = "lirvanelocal",
                    const std::string& redirect = "fblirvanelocal://authorize/") {
        Json form{{"client_id", client}, {"redirect_uri", redirect}, {"code", code}};
        if (verifier)
            form["code_verifier"] = *verifier;
        return world->post("/facebook/oauth/access_token", form);
    }
    std::string identityOfToken(const std::string& token) {
        return foundation::json::string(world->get("/facebook/me?access_token=" + token).json,
                                        "id");
    }

    // --- Twitter -----------------------------------------------------------------------

    // The application's own Twitter callback: its site's, the site being this world.
    std::string callback() const { return world->service->baseURL() + "/twitteroauth"; }
    // A request to `path` signed as the application's client signs it: by the stand-in's
    // application (or `consumerSecret`), with the token and its secret when given.
    httplib::Headers signedBy(const std::string& path, const std::string& token = "",
                              const std::string& tokenSecret = "",
                              const kits::OAuth1::Parameters& extra = {},
                              const std::string& consumerSecret = "lirvane-local-secret") {
        return {{"Authorization",
                 kits::OAuth1::authorize("POST", world->service->baseURL() + path, {},
                                         {"lirvane-local", consumerSecret, token, tokenSecret},
                                         "nonce", "1767225600", extra)}};
    }
    Answer requestToken(const std::string& callback) {
        return world->post(
            "/twitter/oauth/request_token", Json::object(),
            signedBy("/twitter/oauth/request_token", "", "", {{"oauth_callback", callback}}));
    }
    // The exchange of a request token for the member's token, signed with `secret`.
    Answer exchangeTwitter(const std::string& token, const std::string& secret,
                           const std::string& verifier) {
        return world->post(
            "/twitter/oauth/access_token", Json::object(),
            signedBy("/twitter/oauth/access_token", token, secret, {{"oauth_verifier", verifier}}));
    }
    // The verifier of the choice `choice` on the page of a request token.
    std::string verifierOf(const std::string& page, const std::string& choice) {
        Answer back = world->get(linkTo(page, choice));
        if (back.status != 303)
            return "";
        return fieldsOf(back.location.substr(callback().size() + 1))["oauth_verifier"];
    }

    std::unique_ptr<Harness> world;
    // A browser: it holds nothing of the world's.
    std::unique_ptr<localservicetest::Client> browser;
};

TEST_F(NetworkSignInPagesTest, TheFacebookDialogGivesACodeOnlyItsVerifierExchanges) {
    Answer page = browser->get(dialog("s1"));
    ASSERT_EQ(page.status, 200) << page.body;
    EXPECT_EQ(page.contentType, "text/html; charset=utf-8");
    EXPECT_EQ(linkTo(page.body, "Cancel"),
              "fblirvanelocal://authorize/?error=access_denied&error_reason=user_denied&state=s1");
    EXPECT_EQ(sessions("facebook"), "0") << "looking at the page opens no session";
    const auto agree =
        localservicetest::formWithButton(page.body, "Continue as a new Facebook member");
    ASSERT_EQ(agree.action, "/facebook/dialog/oauth/allow") << page.body;
    // Agreeing is a post of the page's own: a link to it, or another site's post, gives nothing.
    const std::string link =
        agree.action + "?" + net::FormURLEncoding::queryStringFromParameters(agree.fields);
    EXPECT_EQ(browser->get(link).status, 405) << link;
    EXPECT_EQ(browser->post(agree.action, agree.fields, {{"Origin", "http://evil.example"}}).status,
              403);

    Answer back = postForm(page.body, "Continue as a new Facebook member");
    ASSERT_EQ(back.status, 303) << back.body;
    const std::string prefix = "fblirvanelocal://authorize/?";
    ASSERT_EQ(back.location.rfind(prefix, 0), 0u) << back.location;
    auto answer = fieldsOf(back.location.substr(prefix.size()));
    EXPECT_EQ(answer.size(), 2u) << back.location << ": a code and the state, no token";
    EXPECT_EQ(answer["state"], "s1");
    EXPECT_EQ(answer["code"].size(), 64u);
    EXPECT_EQ(sessions("facebook"), "0") << "the code opens no session by itself";

    Answer token = exchange(answer["code"], kVerifier);
    ASSERT_EQ(token.status, 200) << token.body;
    EXPECT_EQ(foundation::json::string(token.json, "token_type"), "bearer");
    EXPECT_EQ(foundation::json::integer(token.json, "expires_in"), 5184000);
    const std::string identity = foundation::json::string(token.json, "user_id");
    EXPECT_EQ(identityOfToken(foundation::json::string(token.json, "access_token")), identity);
    EXPECT_EQ(sessions("facebook"), "1");
}

// A code is worth something only to the program that holds its verifier, once, and soon: each
// case is refused, with Graph's error, and opens no session.
TEST_F(NetworkSignInPagesTest, AFacebookCodeIsRefusedAtEachRulesEdge) {
    struct Case {
        const char* what;
        std::optional<std::string> verifier;
        double late;  // seconds after the code was given
        const char* client;
        const char* redirect;
        const char* message;
    };
    const std::string authorize = "fblirvanelocal://authorize/";
    const Case refused[] = {
        {"without its verifier", std::nullopt, 0, "lirvanelocal", authorize.c_str(),
         "The code verifier does not match the code's challenge."},
        {"with an empty verifier", "", 0, "lirvanelocal", authorize.c_str(),
         "The code verifier does not match the code's challenge."},
        {"with another verifier", kits::ProofKey::newVerifier(), 0, "lirvanelocal",
         authorize.c_str(), "The code verifier does not match the code's challenge."},
        {"with the challenge for a verifier", std::string(kChallenge), 0, "lirvanelocal",
         authorize.c_str(), "The code verifier does not match the code's challenge."},
        {"with its verifier cut to 42 characters", std::string(kVerifier).substr(0, 42), 0,
         "lirvanelocal", authorize.c_str(),
         "The code verifier does not match the code's challenge."},
        {"a millisecond after its minute", std::string(kVerifier), 60.001, "lirvanelocal",
         authorize.c_str(), "This authorization code has expired."},
        {"for another application", std::string(kVerifier), 0, "other", authorize.c_str(),
         "The code was given to another client or redirect_uri."},
        {"for another address", std::string(kVerifier), 0, "lirvanelocal",
         "fblirvanelocal://authorize/elsewhere",
         "The code was given to another client or redirect_uri."},
    };
    int state = 0;
    for (const auto& c : refused) {
        LIRVANE_GCC12_STRING_BOUNDS_BEGIN
        const std::string code =
            codeFor("r" + std::to_string(++state), "Continue as a new Facebook member");
        LIRVANE_GCC12_STRING_BOUNDS_END
        ASSERT_FALSE(code.empty()) << c.what;
        world->now = world->now + c.late;
        Answer answer = exchange(code, c.verifier, c.client, c.redirect);
        EXPECT_EQ(answer.status, 400) << c.what;
        EXPECT_EQ(foundation::json::string(answer.json["error"], "message"), c.message) << c.what;
        // Whatever came of it, the code is spent: its verifier does nothing with it now.
        EXPECT_EQ(exchange(code, kVerifier).status, 400) << c.what;
    }
    EXPECT_EQ(sessions("facebook"), "0");

    // The edge itself: a code exchanged when its minute is just up, once; a second time, or a
    // code never given, is refused.
    const std::string code = codeFor("edge", "Continue as a new Facebook member");
    world->now = world->now + 60.0;
    EXPECT_EQ(exchange(code, kVerifier).status, 200);
    Answer twice = exchange(code, kVerifier);
    EXPECT_EQ(twice.status, 400);
    EXPECT_EQ(foundation::json::string(twice.json["error"], "message"),
              "This authorization code is not valid: unknown, or used already.");
    EXPECT_EQ(exchange("", kVerifier).status, 400);
    EXPECT_EQ(sessions("facebook"), "1");
}

// The browser holds no key of the world's: the dialog opens in it only with the owner's ticket
// for its state and challenge, once; anyone else, another sign-in's ticket or a ticket of the
// old form gets a refusal and no choice.
TEST_F(NetworkSignInPagesTest, TheFacebookDialogOpensInTheBrowserOnlyWithTheOwnersTicketOnce) {
    std::string upper = world->ownerTicket("facebook", std::string("s1\n") + kChallenge);
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const std::pair<const char*, std::string> refused[] = {
        {"no ticket", ""},
        {"another sign-in's ticket",
         world->ownerTicket("facebook", std::string("s2\n") + kChallenge)},
        {"the ticket for another challenge",
         world->ownerTicket("facebook", "s1\n" + kits::ProofKey::challengeOf("x"))},
        {"a ticket for the state alone", world->ownerTicket("facebook", "s1")},
        {"Twitter's ticket", world->ownerTicket("twitter", std::string("s1\n") + kChallenge)},
        {"one made with the stand-in secret",
         security::Digest::hex(security::Digest::hmacSha256(
             security::bytesOf(world->standInSecret()),
             security::bytesOf(std::string("facebook\ns1\n") + kChallenge)))},
        {"the owner key itself", world->ownerKey()},
        {"a ticket's length of zeros", std::string(64, '0')},
        {"the ticket in capitals", upper},
    };
    for (const auto& [what, ticket] : refused) {
        Answer page = browser->get(dialog("s1", "", ticket));
        EXPECT_EQ(page.status, 403) << what;
        EXPECT_NE(page.body.find("works only for the person this local world belongs to"),
                  std::string::npos)
            << what;
        EXPECT_EQ(page.body.find("<form"), std::string::npos) << what;
    }
    EXPECT_EQ(browser->get(dialog("s1")).status, 200);
    Answer again = browser->get(dialog("s1"));
    EXPECT_EQ(again.status, 403);
    EXPECT_NE(again.body.find("opened already"), std::string::npos) << again.body;

    // What the dialog asks of the application, with the owner's own ticket each time.
    struct Asked {
        const char* what;
        const char* name;
        const char* value;
    };
    const Asked wrong[] = {
        {"a token instead of a code", "response_type", "token"},
        {"the plain method", "code_challenge_method", "plain"},
        {"no method", "code_challenge_method", ""},
    };
    int state = 0;
    for (const auto& [what, name, value] : wrong) {
        EXPECT_EQ(browser
                      ->get(dialog("w" + std::to_string(++state), "", std::nullopt, kChallenge,
                                   Json{{name, value}}))
                      .status,
                  400)
            << what;
    }
    const std::string shortChallenge(42, 'a');
    const std::string longest(128, 'a');
    EXPECT_EQ(browser->get(dialog("c1", "", std::nullopt, shortChallenge)).status, 400);
    EXPECT_EQ(browser->get(dialog("c2", "", std::nullopt, std::string(43, 'a'))).status, 200);
    EXPECT_EQ(browser->get(dialog("c3", "", std::nullopt, longest)).status, 200);
    EXPECT_EQ(browser->get(dialog("c4", "", std::nullopt, longest + "a")).status, 400);
    EXPECT_EQ(browser->get(dialog("", "", std::nullopt)).status, 400) << "no state";
    EXPECT_EQ(sessions("facebook"), "0");
}

// The dialog offers the identity the program names as its own (the one it signed in as last)
// when this world knows it, and a new one: never the identities the world knows.
TEST_F(NetworkSignInPagesTest, TheFacebookDialogOffersOnlyTheIdentityTheProgramNames) {
    ASSERT_NO_FATAL_FAILURE(signedInOnNetwork("facebook", "1001", "Alice Example"));
    ASSERT_NO_FATAL_FAILURE(signedInOnNetwork("facebook", "2002", "Bob Example"));
    struct Case {
        const char* hint;
        std::vector<std::string> offered;
    };
    const Case cases[] = {
        {"", {"Continue as a new Facebook member"}},
        {"1001", {"Continue as Alice Example", "Continue as a new Facebook member"}},
        {"2002", {"Continue as Bob Example", "Continue as a new Facebook member"}},
        {"3003", {"Continue as a new Facebook member"}},
    };
    int state = 0;
    for (const auto& c : cases) {
        Answer page = browser->get(dialog("h" + std::to_string(++state), c.hint));
        ASSERT_EQ(page.status, 200) << c.hint;
        std::vector<std::string> buttons;
        for (auto at = page.body.find("<button"); at != std::string::npos;
             at = page.body.find("<button", at + 1)) {
            const auto start = page.body.find('>', at) + 1;
            buttons.push_back(page.body.substr(start, page.body.find("</button>", at) - start));
        }
        EXPECT_EQ(buttons, c.offered) << c.hint;
    }
    const std::string code = codeFor("h9", "Continue as Alice Example", "1001");
    Answer token = exchange(code, kVerifier);
    EXPECT_EQ(foundation::json::string(token.json, "user_id"), "1001");
    EXPECT_EQ(identityOfToken(foundation::json::string(token.json, "access_token")), "1001");
}

// Each choice the dialog offers carries a proof bound to its identity and to the sign-in, taken
// once with the page's other choices: another identity, another state, a second use or no proof
// is refused, and gives no code.
TEST_F(NetworkSignInPagesTest, AFacebookChoiceIsBoundToItsIdentityAndStateAndUsedOnce) {
    ASSERT_NO_FATAL_FAILURE(signedInOnNetwork("facebook", "1001", "Alice Example"));
    ASSERT_NO_FATAL_FAILURE(signedInOnNetwork("facebook", "2002", "Bob Example"));
    const auto page = browser->get(dialog("s1", "1001")).body;
    const auto alice = localservicetest::formWithButton(page, "Continue as Alice Example");
    const auto fresh = localservicetest::formWithButton(page, "Continue as a new Facebook member");
    const auto other = localservicetest::formWithButton(browser->get(dialog("s2", "1001")).body,
                                                        "Continue as Alice Example");
    ASSERT_FALSE(alice.action.empty());
    ASSERT_FALSE(fresh.action.empty());
    ASSERT_FALSE(other.action.empty());
    const std::string ticket = world->ownerTicket("facebook", std::string("s1\n") + kChallenge);
    struct Case {
        const char* what;
        std::function<void(Json&)> change;
    };
    const Case refused[] = {
        {"the proof for another identity", [](Json& f) { f["identity"] = "2002"; }},
        {"the proof of a new identity for a known one",
         [&](Json& f) { f["proof"] = fresh.fields["proof"]; }},
        {"the proof for another state", [&](Json& f) { f["proof"] = other.fields["proof"]; }},
        {"the proof under another state", [](Json& f) { f["state"] = "s2"; }},
        {"no proof", [](Json& f) { f.erase("proof"); }},
        {"an empty proof", [](Json& f) { f["proof"] = ""; }},
        {"the owner's ticket for a proof", [&](Json& f) { f["proof"] = ticket; }},
    };
    const auto post = [&](const Json& fields) {
        return browser->post(alice.action, fields, {{"Origin", world->service->baseURL()}});
    };
    for (const auto& c : refused) {
        Json fields = alice.fields;
        c.change(fields);
        Answer answer = post(fields);
        EXPECT_EQ(answer.status, 403) << c.what;
        EXPECT_EQ(answer.location, "") << c.what;
    }
    Answer chosen = post(alice.fields);
    ASSERT_EQ(chosen.status, 303) << chosen.body;
    // Used twice, it gives nothing more: the page says the sign-in is done.
    Answer twice = post(alice.fields);
    EXPECT_EQ(twice.status, 200) << "used twice";
    EXPECT_EQ(twice.location, "") << "used twice";
    EXPECT_NE(twice.body.find("Signed in"), std::string::npos) << twice.body;
    for (const auto& c : refused) {
        Json fields = alice.fields;
        c.change(fields);
        Answer answer = post(fields);
        EXPECT_NE(answer.status, 200) << "after the choice, " << c.what;
        EXPECT_EQ(answer.location, "") << "after the choice, " << c.what;
    }
    EXPECT_EQ(post(fresh.fields).status, 403) << "the page's other choice, after one was made";
    EXPECT_EQ(sessions("facebook"), "2");
}

// A double click on a choice posts it twice: the first press signs the person in, the second
// says the sign-in is done and gives nothing more, however late it comes (a tab kept open). The
// page's other choice says the sign-in has ended.
TEST_F(NetworkSignInPagesTest, TheSameFacebookChoiceAgainSaysTheSignInIsDone) {
    const auto page = browser->get(dialog("s1")).body;
    const auto form = localservicetest::formWithButton(page, "Continue as a new Facebook member");
    ASSERT_FALSE(form.action.empty()) << page;
    const auto press = [&] {
        return browser->post(form.action, form.fields, {{"Origin", world->service->baseURL()}});
    };
    Answer first = press();
    ASSERT_EQ(first.status, 303) << first.body;
    const auto code = fieldsOf(first.location.substr(first.location.find('?') + 1))["code"];
    const auto expectDone = [&](const char* when) {
        Answer again = press();
        EXPECT_EQ(again.status, 200) << when;
        EXPECT_EQ(again.location, "") << when;
        EXPECT_NE(again.body.find("<h2>Signed in</h2>"), std::string::npos) << when;
        EXPECT_NE(again.body.find("the sign-in is done. Go back to Lirvane."), std::string::npos)
            << when << ": " << again.body;
        EXPECT_EQ(again.body.find("<form"), std::string::npos) << when;
    };
    expectDone("before the program exchanged the code");
    EXPECT_EQ(exchange(code, kVerifier).status, 200);
    expectDone("after the program signed in");
    world->now = world->now + 24 * 3600;
    expectDone("a day later");
    EXPECT_EQ(sessions("facebook"), "1") << "one press signed in, once";

    // Another sign-in's page is its own.
    const auto other = browser->get(dialog("s2")).body;
    EXPECT_EQ(
        browser
            ->post(
                form.action,
                localservicetest::formWithButton(other, "Continue as a new Facebook member").fields,
                {{"Origin", world->service->baseURL()}})
            .status,
        303);
}

// What a person meets when the page cannot go on says why in a person's words, never in the
// protocol's, and offers no choice.
TEST_F(NetworkSignInPagesTest, TheFacebookDialogsRefusalsSpeakAPersonsWords) {
    ASSERT_NO_FATAL_FAILURE(signedInOnNetwork("facebook", "1001", "Alice Example"));
    const auto page = browser->get(dialog("s1", "1001")).body;
    const auto alice = localservicetest::formWithButton(page, "Continue as Alice Example");
    const auto fresh = localservicetest::formWithButton(page, "Continue as a new Facebook member");
    const auto post = [&](const Json& fields) {
        return browser->post(alice.action, fields, {{"Origin", world->service->baseURL()}});
    };
    struct Case {
        const char* what;
        std::function<Answer()> meet;
        int status;
        const char* says;
    };
    const Case cases[] = {
        {"another user's browser, without the owner's ticket",
         [&] { return browser->get(dialog("o1", "", "")); }, 403,
         "This sign-in page works only for the person this local world belongs to, opened from "
         "their own Lirvane. Nothing was shared with anyone."},
        {"the page opened a second time", [&] { return browser->get(dialog("s1")); }, 403,
         "This sign-in page was opened already, in another tab or window."},
        {"a token asked for instead of a code",
         [&] {
             return browser->get(
                 dialog("o2", "", std::nullopt, kChallenge, Json{{"response_type", "token"}}));
         },
         400, "This sign-in was not asked for the way Lirvane asks for it"},
        {"another application's address",
         [&] {
             return browser->get(dialog("o3", "", std::nullopt, kChallenge,
                                        Json{{"redirect_uri", "fbother://authorize/"}}));
         },
         400, "The application that opened this page is not the one it names"},
        {"a choice the page did not offer",
         [&] {
             Json fields = alice.fields;
             fields["proof"] = "0123";
             return post(fields);
         },
         403, "This page did not offer that choice, or it is no longer open."},
        {"the page's other choice after one was made",
         [&] {
             EXPECT_EQ(post(alice.fields).status, 303);
             return post(fresh.fields);
         },
         403, "<h2>This sign-in has ended</h2><p>A choice was made on this page already."},
    };
    for (const auto& c : cases) {
        Answer answer = c.meet();
        EXPECT_EQ(answer.status, c.status) << c.what;
        EXPECT_NE(answer.body.find(c.says), std::string::npos) << c.what << ": " << answer.body;
        EXPECT_EQ(answer.body.find("<form"), std::string::npos) << c.what;
        for (const char* word : {"response_type", "code_challenge", "S256", "client_id",
                                 "redirect_uri", "state", "proof", "ticket", "token"})
            EXPECT_EQ(answer.body.find(word), std::string::npos) << c.what << ": " << word;
    }
}

// The dialog sends the browser back only to the application that asked.
TEST_F(NetworkSignInPagesTest, TheFacebookDialogRefusesAnotherCallback) {
    const char* refused[][2] = {
        {"lirvanelocal", "https://elsewhere.example/"},
        {"lirvanelocal", "fbother://authorize/"},
        {"lirvanelocal", "fblirvanelocal://dialog/"},
        {"lirvanelocal", ""},
        {"", "fb://authorize/"},
        {"a b", "fba b://authorize/"},
    };
    for (const auto& [client, redirect] : refused) {
        const std::string parameters = net::FormURLEncoding::queryStringFromParameters(
            Json{{"client_id", client},
                 {"redirect_uri", redirect},
                 {"state", "s"},
                 {"response_type", "code"},
                 {"code_challenge", kChallenge},
                 {"code_challenge_method", "S256"}});
        // The person's own program, with the key: the address is what is refused.
        EXPECT_EQ(world->get("/facebook/dialog/oauth?" + parameters).status, 400) << redirect;
    }
    EXPECT_EQ(sessions("facebook"), "0");
}

TEST_F(NetworkSignInPagesTest, TheTwitterPagesLeadFromARequestTokenToTheMembersToken) {
    Answer requested = requestToken(callback());
    ASSERT_EQ(requested.status, 200) << requested.body;
    auto request = fieldsOf(requested.body);
    ASSERT_FALSE(request["oauth_token"].empty());
    EXPECT_FALSE(request["oauth_token_secret"].empty());
    EXPECT_EQ(request["oauth_callback_confirmed"], "true");

    for (const char* path : {"/twitter/oauth/authenticate", "/twitter/oauth/authorize"}) {
        Answer page = world->get(std::string(path) + "?oauth_token=" + request["oauth_token"] +
                                 "&force_login=true");
        ASSERT_EQ(page.status, 200) << path;
        EXPECT_EQ(linkTo(page.body, "Cancel"), callback() + "?denied=" + request["oauth_token"]);
    }
    Answer page = world->get("/twitter/oauth/authenticate?oauth_token=" + request["oauth_token"]);
    Answer back = world->get(linkTo(page.body, "Authorize app as a new Twitter member"));
    ASSERT_EQ(back.status, 303) << back.body;
    const std::string prefix = callback() + "?";
    ASSERT_EQ(back.location.rfind(prefix, 0), 0u) << back.location;
    auto callback = fieldsOf(back.location.substr(prefix.size()));
    EXPECT_EQ(callback["oauth_token"], request["oauth_token"]);
    const std::string verifier = callback["oauth_verifier"];
    ASSERT_FALSE(verifier.empty());
    EXPECT_EQ(sessions("twitter"), "0") << "agreeing opens no session by itself";

    // The exchange counts only signed with the request token's secret, which the program that
    // asked alone holds, and with the verifier.
    const std::string token = request["oauth_token"];
    const std::string secret = request["oauth_token_secret"];
    EXPECT_EQ(exchangeTwitter(token, secret, "not-it").status, 401);
    EXPECT_EQ(exchangeTwitter(token, secret, "").status, 401);
    EXPECT_EQ(exchangeTwitter(token, "", verifier).status, 401) << "without the token's secret";
    EXPECT_EQ(exchangeTwitter(token, secret + "0", verifier).status, 401) << "another secret";
    EXPECT_EQ(world
                  ->post("/twitter/oauth/access_token", Json::object(),
                         {{"Authorization", "OAuth oauth_token=\"" + token +
                                                "\", oauth_verifier=\"" + verifier + "\""}})
                  .status,
              401)
        << "unsigned";
    EXPECT_EQ(world
                  ->post("/twitter/oauth/access_token", Json::object(),
                         signedBy("/twitter/oauth/access_token", token, secret,
                                  {{"oauth_verifier", verifier}}, "another-consumer-secret"))
                  .status,
              401)
        << "signed by another application";
    Answer exchanged = exchangeTwitter(token, secret, verifier);
    ASSERT_EQ(exchanged.status, 200) << exchanged.body;
    auto member = fieldsOf(exchanged.body);
    EXPECT_FALSE(member["oauth_token_secret"].empty());
    EXPECT_FALSE(member["user_id"].empty());
    EXPECT_EQ(member["screen_name"].rfind("tw", 0), 0u);
    EXPECT_EQ(exchangeTwitter(token, secret, verifier).status, 401) << "a verifier is good once";
    EXPECT_EQ(world->get("/twitter/oauth/authenticate?oauth_token=" + token).status, 404)
        << "the request ended with its exchange";

    Answer verified =
        world->get("/twitter/account/verify_credentials.json",
                   {{"Authorization", "OAuth oauth_token=\"" + member["oauth_token"] + "\""}});
    ASSERT_EQ(verified.status, 200) << verified.body;
    EXPECT_EQ(foundation::json::string(verified.json, "id_str"), member["user_id"]);
}

// What a Twitter session's refresh and a share ask of the network after the sign-in: the
// user by screen name, and a tweet with its photo, each for a caller with a session only.
TEST_F(NetworkSignInPagesTest, TwitterAnswersASignedInCallerItsUserAndTakesItsTweet) {
    ASSERT_EQ(world
                  ->postAsNetwork("/dev/networkSession/v1", {{"network", "twitter"},
                                                             {"identity", "4242"},
                                                             {"token", "tw-token"},
                                                             {"tokenSecret", "tw-secret"},
                                                             {"name", "tw_ann"}})
                  .status,
              200);
    const httplib::Headers signedIn{{"Authorization", "OAuth oauth_token=\"tw-token\""}};
    const httplib::Headers stranger{{"Authorization", "OAuth oauth_token=\"guessed\""}};

    Answer user = world->get("/twitter/users/show.json?screen_name=tw_ann", signedIn);
    ASSERT_EQ(user.status, 200) << user.body;
    EXPECT_EQ(foundation::json::string(user.json, "id_str"), "4242");
    EXPECT_EQ(foundation::json::string(user.json, "screen_name"), "tw_ann");
    EXPECT_EQ(world->get("/twitter/users/show.json?screen_name=tw_bob", signedIn).status, 404);
    EXPECT_EQ(world->get("/twitter/users/show.json?screen_name=", signedIn).status, 404);
    EXPECT_EQ(world->get("/twitter/users/show.json?screen_name=tw_ann", stranger).status, 401);
    EXPECT_EQ(world->get("/twitter/users/show.json?screen_name=tw_ann").status, 401);

    auto tweets = [&] {
        return world->service->world()
            .db()
            .integer("SELECT COUNT(*) FROM records WHERE kind = 'tweets'", {})
            .value_or(-1);
    };
    const std::string path = "/twitter/statuses/update_with_media.json";
    EXPECT_EQ(world->multipart(path, {{"status", "Sea"}}, "media[]", "jpeg", stranger).status, 401);
    EXPECT_EQ(world->multipart(path, {{"status", "Sea"}}, "", "", signedIn).status, 400)
        << "a tweet without its photo";
    EXPECT_EQ(tweets(), 0);
    Answer tweet =
        world->multipart(path, {{"status", "Sea\nhttp://x/p/1"}}, "media[]", "jpeg", signedIn);
    ASSERT_EQ(tweet.status, 200) << tweet.body;
    EXPECT_FALSE(foundation::json::string(tweet.json, "id_str").empty());
    EXPECT_EQ(tweets(), 1);
    EXPECT_EQ(world->service->world()
                  .db()
                  .text("SELECT body FROM records WHERE kind = 'tweets'", {})
                  .value_or(""),
              R"({"identity":"4242","status":"Sea\nhttp://x/p/1"})");
}

TEST_F(NetworkSignInPagesTest, TwitterRefusesARequestWithoutCallbackAndForgetsTheOldestWaiting) {
    EXPECT_EQ(world->post("/twitter/oauth/request_token", Json::object()).status, 401);
    EXPECT_EQ(requestToken("").status, 401);
    EXPECT_EQ(world
                  ->post("/twitter/oauth/request_token", Json::object(),
                         signedBy("/twitter/oauth/request_token", "", "",
                                  {{"oauth_callback", callback()}}, "another-consumer-secret"))
                  .status,
              401)
        << "another application's request";
    EXPECT_EQ(world->get("/twitter/oauth/authenticate?oauth_token=unknown").status, 404);
    EXPECT_EQ(world->get("/twitter/oauth/allow?oauth_token=unknown").status, 403);

    const auto first = fieldsOf(requestToken(callback()).body)["oauth_token"];
    for (int i = 1; i < localservice::NetworkSignInPages::kMaximumWaiting; ++i)
        ASSERT_EQ(requestToken(callback()).status, 200);
    EXPECT_EQ(world->get("/twitter/oauth/authenticate?oauth_token=" + first).status, 200)
        << "the cap itself is kept";
    ASSERT_EQ(requestToken(callback()).status, 200);
    EXPECT_EQ(world->get("/twitter/oauth/authenticate?oauth_token=" + first).status, 404);
    EXPECT_EQ(sessions("twitter"), "0");
}

// The person is sent back only to the application's own callback (its site's "/twitteroauth",
// the site being this world): no other address is taken, so none reaches a page or a redirect.
TEST_F(NetworkSignInPagesTest, TwitterTakesOnlyTheApplicationsOwnCallback) {
    const std::string own = "127.0.0.1:" + std::to_string(world->service->port());
    const std::string other = "127.0.0.1:" + std::to_string(world->service->port() + 1);
    struct Case {
        std::string callback;
        bool taken;
    };
    const Case cases[] = {
        {"http://" + own + "/twitteroauth", true},
        {"HTTP://" + own + "/twitteroauth", true},
        {"http://LocalHost:" + std::to_string(world->service->port()) + "/twitteroauth", false},
        {"", false},
        {"javascript:alert(document.cookie)//http://" + own + "/twitteroauth", false},
        {"JavaScript:alert(1)", false},
        {"data:text/html,<script>alert(1)</script>", false},
        {"http://evil.example/twitteroauth", false},
        {"https://evil.example/twitteroauth", false},
        {"http://" + other + "/twitteroauth", false},
        {"https://" + own + "/twitteroauth", false},
        {"http://" + own + "/twitteroauth?x=1", false},
        {"http://" + own + "/elsewhere", false},
        {"http://" + own + ".evil.example/twitteroauth", false},
        {"http://evil.example@" + own + "/twitteroauth", false},
        {"lirvane://twitteroauth", false},
    };
    for (const auto& c : cases) {
        Answer requested = requestToken(c.callback);
        if (!c.taken) {
            EXPECT_EQ(requested.status, 401) << c.callback;
            continue;
        }
        ASSERT_EQ(requested.status, 200) << c.callback;
        const auto token = fieldsOf(requested.body)["oauth_token"];
        Answer page = world->get("/twitter/oauth/authenticate?oauth_token=" + token);
        EXPECT_EQ(linkTo(page.body, "Cancel"), c.callback + "?denied=" + token);
    }
}

// Twitter's page offers the identity the program names (its "screen_name", the one it signed in
// as last) when this world knows it, beside a new one: a person who signed in with one comes
// back as it, and nobody is shown the others.
TEST_F(NetworkSignInPagesTest, TwitterOffersOnlyTheIdentityTheProgramNames) {
    ASSERT_NO_FATAL_FAILURE(signedInOnNetwork("twitter", "2002", "bob_example"));
    auto signIn = [&](const std::string& hint, const std::string& choice) {
        auto request = fieldsOf(requestToken(callback()).body);
        Answer page =
            world->get("/twitter/oauth/authenticate?oauth_token=" + request["oauth_token"] +
                       "&screen_name=" + hint);
        EXPECT_EQ(page.body.find("bob_example"), std::string::npos) << hint;
        const auto verifier = verifierOf(page.body, choice);
        return fieldsOf(
            exchangeTwitter(request["oauth_token"], request["oauth_token_secret"], verifier).body);
    };
    auto first = signIn("", "Authorize app as a new Twitter member");
    ASSERT_FALSE(first["user_id"].empty());
    auto again = signIn(first["screen_name"], "Authorize app as " + first["screen_name"]);
    EXPECT_EQ(again["user_id"], first["user_id"]);
    EXPECT_NE(again["oauth_token"], first["oauth_token"]);
    auto another = signIn("someone_unknown", "Authorize app as a new Twitter member");
    EXPECT_NE(another["user_id"], first["user_id"]);
    EXPECT_EQ(sessions("twitter"), "4");
}

// Each link of the page carries a proof bound to its identity and to the request token, and the
// first choice ends the others: the person's mark ends with the request.
TEST_F(NetworkSignInPagesTest, ATwitterChoiceIsBoundToItsIdentityAndRequestAndUsedOnce) {
    ASSERT_NO_FATAL_FAILURE(signedInOnNetwork("twitter", "2002", "bob_example"));
    ASSERT_NO_FATAL_FAILURE(signedInOnNetwork("twitter", "3003", "carol_example"));
    auto pageOf = [&](const std::string& token) {
        return world
            ->get("/twitter/oauth/authenticate?oauth_token=" + token + "&screen_name=bob_example")
            .body;
    };
    const auto first = fieldsOf(requestToken(callback()).body)["oauth_token"];
    const auto second = fieldsOf(requestToken(callback()).body)["oauth_token"];
    const std::string page = pageOf(first);
    const std::string bob = linkTo(page, "Authorize app as bob_example");
    const std::string fresh = linkTo(page, "Authorize app as a new Twitter member");
    ASSERT_FALSE(bob.empty()) << page;
    const auto proofOf = [](const std::string& link) {
        return fieldsOf(link.substr(link.find('?') + 1))["proof"];
    };
    const std::string otherProof = proofOf(linkTo(pageOf(second), "Authorize app as bob_example"));
    const std::string path = "/twitter/oauth/allow?oauth_token=";
    const std::pair<const char*, std::string> refused[] = {
        {"the proof for another identity", path + first + "&identity=3003&proof=" + proofOf(bob)},
        {"the proof of a new identity for a known one",
         path + first + "&identity=2002&proof=" + proofOf(fresh)},
        {"the proof for another request", path + first + "&identity=2002&proof=" + otherProof},
        {"no proof", path + first + "&identity=2002"},
        {"an empty proof", path + first + "&identity=2002&proof="},
    };
    for (const auto& [what, link] : refused) {
        Answer answer = world->get(link);
        EXPECT_EQ(answer.status, 403) << what;
        EXPECT_EQ(answer.location, "") << what;
    }
    EXPECT_EQ(world->get(bob).status, 303);
    Answer twice = world->get(bob);
    EXPECT_EQ(twice.status, 200) << "used twice: the sign-in is done";
    EXPECT_EQ(twice.location, "") << "used twice";
    EXPECT_EQ(world->get(fresh).status, 403) << "the page's other choice, after one was made";
    EXPECT_EQ(world->get("/twitter/oauth/authenticate?oauth_token=" + first).status, 404)
        << "a request answered shows no page again";
    EXPECT_EQ(sessions("twitter"), "2");
}

// Each start makes a new owner key, kept in the world's folder for its owner alone: a key or a
// ticket made before the service started again opens nothing.
TEST_F(NetworkSignInPagesTest, AKeyOrTicketOfAnEarlierStartIsWorthNothing) {
    const auto file = sandbox() / "world" / "owner.key";
    auto kept = [&] {
        std::ifstream in(file);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string first = kept();
    EXPECT_EQ(first, world->ownerKey());
    EXPECT_EQ(first.size(), 64u);
    EXPECT_EQ(std::filesystem::status(file).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    const std::string staleDialog = dialog("s1");

    browser.reset();
    world.reset();
    world = std::make_unique<Harness>(sandbox() / "world");
    browser = std::make_unique<localservicetest::Client>(world->service->port());
    EXPECT_NE(kept(), first);
    EXPECT_EQ(kept(), world->ownerKey());
    EXPECT_EQ(browser->get(staleDialog).status, 403);
    EXPECT_EQ(
        localservicetest::Client(world->service->port(), first).get("/accounts/get/v3r/1").status,
        403);
    EXPECT_EQ(browser->get(dialog("s1")).status, 200);
}

}  // namespace

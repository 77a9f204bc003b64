// The stand-in networks' sign-in pages, followed link by link and form by form as a browser
// would: they offer the identities the world knows beside a new one, change nothing but
// through their own pages' posts, and send the person back only to the application.

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "LocalServiceTestSupport.h"
#include "NetworkSignInPages.h"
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

class NetworkSignInPagesTest : public testsupport::Fixture {
  protected:
    void SetUp() override {
        Fixture::SetUp();
        world = std::make_unique<Harness>(sandbox() / "world");
    }
    void TearDown() override {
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
    // The form of a page whose button reads `text`, posted as the browser showing the page
    // posts it (with the page's origin).
    Answer postForm(const std::string& html, const std::string& text) {
        const auto form = localservicetest::formWithButton(html, text);
        if (form.action.empty())
            return Answer{};
        return world->post(form.action, form.fields, {{"Origin", world->service->baseURL()}});
    }
    // The application's own Twitter callback: its site's, the site being this world.
    std::string callback() const { return world->service->baseURL() + "/twitteroauth"; }
    // The page's first request of a Twitter sign-in, as the application's client signs it.
    Answer requestToken(const std::string& callback) {
        return world->post("/twitter/oauth/request_token", Json::object(),
                           {{"Authorization", "OAuth oauth_callback=\"" +
                                                  net::FormURLEncoding::percentEscape(callback) +
                                                  "\", oauth_consumer_key=\"lirvane-local\", "
                                                  "oauth_nonce=\"1\", oauth_version=\"1.0\""}});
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
    // Tickets that are not the owner's for `value` on `network`.
    std::vector<std::pair<std::string, std::string>> notTheOwnersTickets(const std::string& network,
                                                                         const std::string& value) {
        const std::string other = network == "facebook" ? "twitter" : "facebook";
        std::string upper = world->ownerTicket(network, value);
        for (char& c : upper)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return {
            {"no ticket", ""},
            {"an empty ticket", "&owner_ticket="},
            {"another sign-in's ticket",
             "&owner_ticket=" + world->ownerTicket(network, value + "0")},
            {"the other network's ticket", "&owner_ticket=" + world->ownerTicket(other, value)},
            {"one made with the stand-in secret",
             "&owner_ticket=" + security::Digest::hex(security::Digest::hmacSha256(
                                    security::bytesOf(world->standInSecret()),
                                    security::bytesOf(network + "\n" + value)))},
            {"the owner key itself", "&owner_ticket=" + world->ownerKey()},
            {"a ticket's length of zeros", "&owner_ticket=" + std::string(64, '0')},
            {"the ticket in capitals", "&owner_ticket=" + upper},
        };
    }
    std::unique_ptr<Harness> world;
};

const std::string kDialog =
    "/facebook/dialog/oauth?client_id=lirvanelocal&redirect_uri=fblirvanelocal%3A%2F%2F"
    "authorize%2F&response_type=token&state=";

TEST_F(NetworkSignInPagesTest, TheFacebookDialogLeadsBackToTheApplicationWithAToken) {
    const std::string dialog =
        "/facebook/dialog/oauth?client_id=lirvanelocal&redirect_uri=fblirvanelocal%3A%2F%2F"
        "authorize%2F&state=s1&response_type=token&display=touch";
    Answer page = world->get(dialog);
    ASSERT_EQ(page.status, 200) << page.body;
    EXPECT_EQ(page.contentType, "text/html; charset=utf-8");
    EXPECT_EQ(linkTo(page.body, "Cancel"),
              "fblirvanelocal://authorize/#error=access_denied&error_reason=user_denied&state=s1");
    EXPECT_EQ(sessions("facebook"), "0") << "looking at the page opens no session";
    const auto agree =
        localservicetest::formWithButton(page.body, "Continue as a new Facebook member");
    ASSERT_EQ(agree.action, "/facebook/dialog/oauth/allow") << page.body;
    // Agreeing is a post of the page's own: a link to it, or another site's post, opens nothing.
    auto fields = agree.fields;
    const std::string link =
        agree.action + "?" + net::FormURLEncoding::queryStringFromParameters(fields);
    Answer followed = world->get(link);
    EXPECT_EQ(followed.status, 405) << link << " " << followed.body;
    EXPECT_EQ(world->post(agree.action, fields, {{"Origin", "http://evil.example"}}).status, 403);
    EXPECT_EQ(sessions("facebook"), "0");

    Answer back = postForm(page.body, "Continue as a new Facebook member");
    ASSERT_EQ(back.status, 303) << back.body;
    const std::string prefix = "fblirvanelocal://authorize/#";
    ASSERT_EQ(back.location.rfind(prefix, 0), 0u) << back.location;
    auto answer = fieldsOf(back.location.substr(prefix.size()));
    EXPECT_EQ(answer["state"], "s1");
    EXPECT_EQ(answer["expires_in"], "5184000");
    ASSERT_FALSE(answer["access_token"].empty());

    Answer me = world->get("/facebook/me?access_token=" + answer["access_token"]);
    ASSERT_EQ(me.status, 200) << me.body;
    const std::string identity = foundation::json::string(me.json, "id");
    const std::string name = foundation::json::string(me.json, "name");
    EXPECT_FALSE(identity.empty());
    EXPECT_EQ(name.rfind("Facebook member ", 0), 0u);

    // The next time the dialog, opened with the owner's ticket, shows the identity signed in,
    // beside a new one: choosing it gives another token of the same identity.
    page = world->get(dialog + "&owner_ticket=" + world->ownerTicket("facebook", "s1"));
    const auto owners = localservicetest::formWithButton(page.body, "Continue as " + name);
    Answer again = postForm(page.body, "Continue as " + name);
    ASSERT_EQ(again.status, 303) << page.body;
    auto second = fieldsOf(again.location.substr(prefix.size()));
    EXPECT_NE(second["access_token"], answer["access_token"]);
    Answer same = world->get("/facebook/me?access_token=" + second["access_token"]);
    EXPECT_EQ(foundation::json::string(same.json, "id"), identity);
    EXPECT_EQ(sessions("facebook"), "2");
    // An identity the world does not know cannot be chosen, even on the owner's page.
    auto unknown = owners.fields;
    unknown["identity"] = "4242";
    EXPECT_EQ(world->post(owners.action, unknown, {{"Origin", world->service->baseURL()}}).status,
              400);
    EXPECT_EQ(sessions("facebook"), "2");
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
        const std::string parameters =
            "?client_id=" + net::FormURLEncoding::percentEscape(client) +
            "&redirect_uri=" + net::FormURLEncoding::percentEscape(redirect) + "&state=s";
        EXPECT_EQ(world->get("/facebook/dialog/oauth" + parameters).status, 400) << redirect;
        Answer allow =
            world->post("/facebook/dialog/oauth/allow",
                        {{"client_id", client}, {"redirect_uri", redirect}, {"state", "s"}});
        EXPECT_EQ(allow.status, 400) << redirect;
        EXPECT_TRUE(allow.location.empty()) << redirect;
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
    ASSERT_FALSE(callback["oauth_verifier"].empty());

    auto exchange = [&](const std::string& verifier) {
        return world->post("/twitter/oauth/access_token", Json::object(),
                           {{"Authorization", "OAuth oauth_token=\"" + request["oauth_token"] +
                                                  "\", oauth_verifier=\"" + verifier + "\""}});
    };
    EXPECT_EQ(exchange("not-it").status, 401);
    EXPECT_EQ(exchange("").status, 401);
    Answer exchanged = exchange(callback["oauth_verifier"]);
    ASSERT_EQ(exchanged.status, 200) << exchanged.body;
    auto member = fieldsOf(exchanged.body);
    EXPECT_FALSE(member["oauth_token_secret"].empty());
    EXPECT_FALSE(member["user_id"].empty());
    EXPECT_EQ(member["screen_name"].rfind("tw", 0), 0u);
    EXPECT_EQ(exchange(callback["oauth_verifier"]).status, 401) << "a verifier is good once";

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
    EXPECT_EQ(world->get("/twitter/oauth/authenticate?oauth_token=unknown").status, 404);
    EXPECT_EQ(world->get("/twitter/oauth/allow?oauth_token=unknown").status, 404);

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

// Twitter's page shows the identities the world knows: a person who signed in with one
// comes back as it.
TEST_F(NetworkSignInPagesTest, TwitterOffersTheIdentitiesTheWorldKnows) {
    auto signIn = [&](const std::string& choice) {
        const auto token = fieldsOf(requestToken(callback()).body)["oauth_token"];
        Answer page = world->get("/twitter/oauth/authenticate?oauth_token=" + token +
                                 "&owner_ticket=" + world->ownerTicket("twitter", token));
        Answer back = world->get(linkTo(page.body, choice));
        auto verifier = fieldsOf(back.location.substr(callback().size() + 1))["oauth_verifier"];
        Answer exchanged =
            world->post("/twitter/oauth/access_token", Json::object(),
                        {{"Authorization", "OAuth oauth_token=\"" + token +
                                               "\", oauth_verifier=\"" + verifier + "\""}});
        return fieldsOf(exchanged.body);
    };
    auto first = signIn("Authorize app as a new Twitter member");
    ASSERT_FALSE(first["user_id"].empty());
    auto again = signIn("Authorize app as " + first["screen_name"]);
    EXPECT_EQ(again["user_id"], first["user_id"]);
    EXPECT_EQ(again["screen_name"], first["screen_name"]);
    EXPECT_NE(again["oauth_token"], first["oauth_token"]);
    auto another = signIn("Authorize app as a new Twitter member");
    EXPECT_NE(another["user_id"], first["user_id"]);
    // An identity the world does not know cannot be chosen, even from the owner's page.
    const auto token = fieldsOf(requestToken(callback()).body)["oauth_token"];
    ASSERT_EQ(world
                  ->get("/twitter/oauth/authenticate?oauth_token=" + token +
                        "&owner_ticket=" + world->ownerTicket("twitter", token))
                  .status,
              200);
    EXPECT_EQ(world->get("/twitter/oauth/allow?oauth_token=" + token + "&identity=4242").status,
              404);
    EXPECT_EQ(sessions("twitter"), "3");
}

// Only the person the world belongs to, known by the ticket their own program puts in the
// dialog's address, is shown the identities signed in here, and only the first time that
// address is opened (a browser started with it keeps it in its command line, which every user
// of the machine may read); anyone else is offered a new identity.
TEST_F(NetworkSignInPagesTest, OnlyTheOwnersTicketShowsTheFacebookIdentitiesSignedIn) {
    ASSERT_NO_FATAL_FAILURE(signedInOnNetwork("facebook", "1001", "Alice Example"));
    for (const auto& [what, ticket] : notTheOwnersTickets("facebook", "s1")) {
        Answer page = world->get(kDialog + "s1" + ticket);
        ASSERT_EQ(page.status, 200) << what;
        EXPECT_EQ(page.body.find("Alice Example"), std::string::npos) << what;
        EXPECT_EQ(
            localservicetest::formWithButton(page.body, "Continue as a new Facebook member").action,
            "/facebook/dialog/oauth/allow")
            << what;
    }
    // No state, no owner: a ticket for nothing is no ticket.
    Answer stateless = world->get(kDialog + "&owner_ticket=" + world->ownerTicket("facebook", ""));
    EXPECT_EQ(stateless.body.find("Alice Example"), std::string::npos);

    const std::string owners = kDialog + "s1&owner_ticket=" + world->ownerTicket("facebook", "s1");
    Answer page = world->get(owners);
    const auto form = localservicetest::formWithButton(page.body, "Continue as Alice Example");
    ASSERT_EQ(form.action, "/facebook/dialog/oauth/allow") << page.body;
    EXPECT_EQ(foundation::json::string(form.fields, "identity"), "1001");
    // Once.
    Answer again = world->get(owners);
    ASSERT_EQ(again.status, 200);
    EXPECT_EQ(again.body.find("Alice Example"), std::string::npos);
    EXPECT_EQ(sessions("facebook"), "1");
}

// The dialog's allow route opens a session for a known identity only for the choice the
// owner's page gave; any other post of it, whatever it names, is refused and opens nothing.
TEST_F(NetworkSignInPagesTest, OnlyTheOwnersPageMayChooseAFacebookIdentitySignedIn) {
    ASSERT_NO_FATAL_FAILURE(signedInOnNetwork("facebook", "1001", "Alice Example"));
    auto ownersChoice = [&](const std::string& state) {
        Answer page =
            world->get(kDialog + state + "&owner_ticket=" + world->ownerTicket("facebook", state));
        return localservicetest::formWithButton(page.body, "Continue as Alice Example");
    };
    const auto form = ownersChoice("s1");
    ASSERT_FALSE(form.action.empty());
    const std::string otherProof =
        foundation::json::string(ownersChoice("s2").fields, "owner_proof");
    ASSERT_FALSE(otherProof.empty());
    struct Case {
        const char* what;
        std::function<void(Json&)> change;
    };
    const Case refused[] = {
        {"no proof", [](Json& f) { f.erase("owner_proof"); }},
        {"an empty proof", [](Json& f) { f["owner_proof"] = ""; }},
        {"the page's ticket",
         [&](Json& f) { f["owner_proof"] = world->ownerTicket("facebook", "s1"); }},
        {"another sign-in's proof", [&](Json& f) { f["owner_proof"] = otherProof; }},
        {"the proof under another state", [](Json& f) { f["state"] = "s3"; }},
    };
    for (const auto& c : refused) {
        Json fields = form.fields;
        c.change(fields);
        Answer allowed = world->post(form.action, fields, {{"Origin", world->service->baseURL()}});
        EXPECT_EQ(allowed.status, 403) << c.what;
        EXPECT_EQ(allowed.location, "") << c.what;
    }
    EXPECT_EQ(sessions("facebook"), "1");

    Answer back = postForm(
        world->get(kDialog + "s4&owner_ticket=" + world->ownerTicket("facebook", "s4")).body,
        "Continue as Alice Example");
    ASSERT_EQ(back.status, 303) << back.body;
    const auto answer = fieldsOf(back.location.substr(back.location.find('#') + 1));
    Answer me = world->get("/facebook/me?access_token=" + answer.at("access_token"));
    EXPECT_EQ(foundation::json::string(me.json, "id"), "1001");
    EXPECT_EQ(sessions("facebook"), "2");
}

// Twitter's page shows the identities signed in here, and its links may choose one, only
// once the owner's ticket for the sign-in's request token opened it.
TEST_F(NetworkSignInPagesTest, OnlyTheOwnersTicketShowsAndChoosesTheTwitterIdentitiesSignedIn) {
    ASSERT_NO_FATAL_FAILURE(signedInOnNetwork("twitter", "2002", "alice_example"));
    const auto token = fieldsOf(requestToken(callback()).body)["oauth_token"];
    const std::string page = "/twitter/oauth/authenticate?oauth_token=" + token;
    const std::string chooseAlice = "/twitter/oauth/allow?identity=2002&oauth_token=" + token;
    for (const auto& [what, ticket] : notTheOwnersTickets("twitter", token)) {
        Answer shown = world->get(page + ticket);
        ASSERT_EQ(shown.status, 200) << what;
        EXPECT_EQ(shown.body.find("alice_example"), std::string::npos) << what;
        EXPECT_NE(linkTo(shown.body, "Authorize app as a new Twitter member"), "") << what;
        Answer chosen = world->get(chooseAlice);
        EXPECT_EQ(chosen.status, 403) << what;
        EXPECT_EQ(chosen.location, "") << what;
    }
    EXPECT_EQ(sessions("twitter"), "1");

    Answer shown = world->get(page + "&owner_ticket=" + world->ownerTicket("twitter", token));
    EXPECT_EQ(linkTo(shown.body, "Authorize app as alice_example"), chooseAlice);
    Answer back = world->get(chooseAlice);
    ASSERT_EQ(back.status, 303) << back.body;
    const auto verifier = fieldsOf(back.location.substr(callback().size() + 1))["oauth_verifier"];
    Answer exchanged =
        world->post("/twitter/oauth/access_token", Json::object(),
                    {{"Authorization",
                      "OAuth oauth_token=\"" + token + "\", oauth_verifier=\"" + verifier + "\""}});
    EXPECT_EQ(fieldsOf(exchanged.body)["user_id"], "2002");
    EXPECT_EQ(sessions("twitter"), "2");
}

// Each start makes a new owner key, kept in the world's folder for its owner alone: a ticket
// made before the service started again opens nothing.
TEST_F(NetworkSignInPagesTest, ATicketOfAnEarlierStartIsWorthNothing) {
    ASSERT_NO_FATAL_FAILURE(signedInOnNetwork("facebook", "1001", "Alice Example"));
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
    const std::string stale = world->ownerTicket("facebook", "s1");

    world.reset();
    world = std::make_unique<Harness>(sandbox() / "world");
    EXPECT_NE(kept(), first);
    EXPECT_EQ(kept(), world->ownerKey());
    EXPECT_EQ(world->get(kDialog + "s1&owner_ticket=" + stale).body.find("Alice Example"),
              std::string::npos);
    EXPECT_NE(world->get(kDialog + "s1&owner_ticket=" + world->ownerTicket("facebook", "s1"))
                  .body.find("Continue as Alice Example"),
              std::string::npos);
}

}  // namespace

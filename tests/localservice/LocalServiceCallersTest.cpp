// Who may call the local service: the names it answers for (a page of another site pointed
// at this machine is not answered), the browser origins that may change its state, and the
// callers of the stand-in networks' routes (only holders of the service's secret, or of a
// link it signed).

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "CallerCheck.h"
#include "LocalServiceTestSupport.h"
#include "ServiceFixture.h"
#include "StandInSecret.h"
#include "platform/foundation/CompilerWarnings.h"

namespace {

using localservicetest::Answer;
using localservicetest::Harness;
using localservicetest::Member;

class LocalServiceCallersTest : public localservicetest::ServiceFixture {
  protected:
    // A request to `port` with exactly the Host (none when empty) and Origin given.
    Answer ask(int port, const std::string& method, const std::string& path,
               const std::string& host, const std::string& origin) {
        // A new client for each request, so no header or connection carries over from one case to
        // the next.
        httplib::Client http("127.0.0.1", port);
        // The person's own program: what is checked here is where the request says it goes.
        httplib::Headers headers{{"X-Owner-Key", world->ownerKey()}};
        if (!host.empty())
            headers.emplace("Host", host);
        if (!origin.empty())
            headers.emplace("Origin", origin);
        if (method == "GET")
            return Harness::answerOf(http.Get(path.c_str(), headers));
        // The form is fixed because the tests post to one path only, and that path has to answer
        // 200 when the caller is accepted.
        return Harness::answerOf(http.Post(path.c_str(), headers, "pushIdentifier=1&deviceToken=2",
                                           "application/x-www-form-urlencoded"));
    }
    // The path and query of an address the service answered.
    static std::string pathOf(const std::string& url) {
        return url.substr(url.find('/', std::string("http://").size()));
    }
};

TEST_F(LocalServiceCallersTest, OnlyItsOwnHostsAreAnsweredAndOnlyItsOwnPagesChangeState) {
    const int port = world->service->port();
    const std::string own = "127.0.0.1:" + std::to_string(port);
    // The same machine on the neighbouring port: to a browser that is another origin, and here it
    // must count as another host too.
    const std::string other = "127.0.0.1:" + std::to_string(port + 1);
    struct Case {
        std::string method, path, host, origin;
        bool answered;
    };
    // Hosts are compared whole: a missing port, another port or extra text after the right name
    // fails, while letter case does not matter. In the last row the Origin agrees with the Host
    // and the request is still refused, because agreement alone does not make the Host one of the
    // service's names.
    const Case cases[] = {
        {"GET", "/", own, "", true},
        {"GET", "/", "localhost:" + std::to_string(port), "", true},
        {"GET", "/", "LocalHost:" + std::to_string(port), "", true},
        {"GET", "/", "[::1]:" + std::to_string(port), "", true},
        {"GET", "/", "evil.example:" + std::to_string(port), "", false},
        {"GET", "/", "127.0.0.1", "", false},
        {"GET", "/", other, "", false},
        {"GET", "/", own + ".evil.example", "", false},
        {"GET", "/", "127.0.0.1.evil.example:" + std::to_string(port), "", false},
        // Reading is not changing: a page's Origin on a read does not matter (its Host does).
        {"GET", "/", own, "http://evil.example", true},
        {"POST", "/pushes/delivered/v1", own, "", true},
        {"POST", "/pushes/delivered/v1", own, "http://" + own, true},
        {"POST", "/pushes/delivered/v1", own, "http://localhost:" + std::to_string(port), true},
        {"POST", "/pushes/delivered/v1", own, "http://evil.example", false},
        {"POST", "/pushes/delivered/v1", own, "http://" + other, false},
        {"POST", "/pushes/delivered/v1", own, "https://" + own, false},
        {"POST", "/pushes/delivered/v1", own, "null", false},
        {"POST", "/pushes/delivered/v1", "evil.example:" + std::to_string(port),
         "http://evil.example:" + std::to_string(port), false},
    };
    for (const auto& c : cases) {
        Answer answer = ask(port, c.method, c.path, c.host, c.origin);
        if (c.answered)
            EXPECT_EQ(answer.status, 200)
                << c.method << " Host " << c.host << " Origin " << c.origin;
        else
            EXPECT_EQ(answer.status, 403)
                << c.method << " Host " << c.host << " Origin " << c.origin;
    }
    // The verification host answers for its own port only.
    const int verification = world->service->verificationPort();
    // The Host is right for the main port but arrives at the verification port, so each port must
    // check against its own number.
    EXPECT_EQ(ask(verification, "GET", "/ivr/number", own, "").status, 403);
    // Only the caller check is of interest, so any status but 403 will do, whatever the route
    // makes of a request without parameters.
    EXPECT_NE(
        ask(verification, "GET", "/ivr/number", "127.0.0.1:" + std::to_string(verification), "")
            .status,
        403);
}

// Every method but GET, HEAD and OPTIONS changes state: from another site's page, each is
// refused; the three that only read pass (whatever the route then answers).
TEST_F(LocalServiceCallersTest, EveryMethodButTheReadingOnesIsRefusedFromAnotherSite) {
    const int port = world->service->port();
    const std::string own = "127.0.0.1:" + std::to_string(port);
    struct Case {
        const char* method;
        bool changes;
    };
    const Case cases[] = {{"POST", true}, {"PUT", true},   {"PATCH", true},   {"DELETE", true},
                          {"GET", false}, {"HEAD", false}, {"OPTIONS", false}};
    for (const auto& c : cases) {
        // Both origins go through every method, 14 requests in all. The service's own origin shows
        // that a refusal comes from the Origin and not from the method.
        for (const std::string& origin : {std::string("http://evil.example"), "http://" + own}) {
            httplib::Client http("127.0.0.1", port);
            httplib::Request request;
            request.method = c.method;
            LIRVANE_GCC12_STRING_BOUNDS_BEGIN
            request.path = "/";
            LIRVANE_GCC12_STRING_BOUNDS_END
            request.headers = {{"Host", own}, {"Origin", origin}};
            // The method comes from the table, so the general send() is used instead of a call
            // named after one method.
            auto result = http.send(request);
            // The result is empty when no answer came back, and the checks below dereference it.
            ASSERT_TRUE(result) << c.method << " " << origin;
            const bool refused = c.changes && origin == "http://evil.example";
            if (refused) {
                EXPECT_EQ(result->status, 403) << c.method;
                // The text tells this refusal apart from a 403 given for another reason.
                EXPECT_NE(result->body.find("a page of another site may not change"),
                          std::string::npos)
                    << c.method << " " << result->body;
            } else {
                EXPECT_NE(result->status, 403) << c.method << " " << origin;
            }
        }
    }
}

TEST_F(LocalServiceCallersTest, ARequestWithoutAHostAndTheSchemesOwnPort) {
    // refusal() yields a value that counts as true when the caller is turned away, so EXPECT_TRUE
    // means refused and EXPECT_FALSE means answered. A missing Host and an empty one are treated
    // alike.
    EXPECT_TRUE(localservice::CallerCheck("127.0.0.1", 8080).refusal("GET", {}));
    EXPECT_TRUE(localservice::CallerCheck("127.0.0.1", 8080).refusal("GET", {{"host", ""}}));
    // Port 80 is the default for http, and browsers leave it out of Host and Origin. "localhost"
    // and "localhost:80" must therefore count as the same place, even when one header has the port
    // and the other does not.
    localservice::CallerCheck eighty("127.0.0.1", 80);
    EXPECT_FALSE(eighty.refusal("GET", {{"host", "localhost"}}));
    EXPECT_FALSE(
        eighty.refusal("POST", {{"host", "localhost:80"}, {"origin", "http://localhost"}}));
    // Bound to one address of the machine, that address is answered too; bound to all, only
    // the loopback names are.
    localservice::CallerCheck lan("192.168.1.20", 8080);
    EXPECT_FALSE(lan.refusal("GET", {{"host", "192.168.1.20:8080"}}));
    localservice::CallerCheck everywhere("0.0.0.0", 8080);
    EXPECT_TRUE(everywhere.refusal("GET", {{"host", "0.0.0.0:8080"}}));
    EXPECT_FALSE(everywhere.refusal("GET", {{"host", "127.0.0.1:8080"}}));
}

TEST_F(LocalServiceCallersTest, OnlyHoldersOfTheSecretSpeakForTheNetworks) {
    const std::string secret = world->standInSecret();
    // The length is settled first because the caller table cuts the secret to 63 characters to
    // make one that is too short.
    ASSERT_EQ(secret.size(), 64u);
    std::string wrong = secret;
    // Changes the last character and keeps the length: '0' becomes '1' and anything else becomes
    // '0', so the result always differs from the secret.
    wrong.back() = wrong.back() == '0' ? '1' : '0';
    struct Case {
        std::string path;
        Json form;
    };
    const Case routes[] = {
        {"/dev/networkSession/v1",
         {{"network", "facebook"}, {"identity", "fb-b"}, {"token", "made-up"}}},
        {"/dev/networkFriends/v1",
         {{"network", "facebook"}, {"identity", "fb-b"}, {"friendId", "x"}}},
    };
    struct Caller {
        std::string header, parameter;
        bool speaks;
    };
    // The refused callers bring nothing, a secret of the right length with one wrong character,
    // one cut short and one with a character too many. The last two show that either the header or
    // the form field is enough on its own.
    const Caller callers[] = {
        {"", "", false},           {wrong, "", false},
        {"", wrong, false},        {secret.substr(0, 63), "", false},
        {secret + "0", "", false}, {secret, "", true},
        {"", secret, true},
    };
    for (const auto& route : routes) {
        for (const auto& caller : callers) {
            // A copy for each caller, so that a secret put into one form does not reach the next.
            Json form = route.form;
            if (!caller.parameter.empty())
                form["standInSecret"] = caller.parameter;
            httplib::Headers headers;
            if (!caller.header.empty())
                headers.emplace("X-Stand-In-Secret", caller.header);
            // The first caller adds nothing, so its refusal also shows that a plain post() does
            // not speak for the networks by itself.
            Answer answer = world->post(route.path, form, headers);
            if (caller.speaks)
                EXPECT_TRUE(answer.ok()) << route.path << " " << answer.body;
            else
                EXPECT_EQ(answer.status, 403)
                    << route.path << " " << caller.header << " " << caller.parameter;
        }
    }
    // A session nobody with the secret opened signs nobody in.
    Answer signIn = world->post("/snsLogins/auth/facebook/v1", {{"uuid", "0123456789ABCDEF-x"},
                                                                {"facebookId", "fb-c"},
                                                                {"facebookToken", "never-opened"}});
    // "fb-c" is in none of the forms above, so no session was ever opened for it.
    EXPECT_FALSE(signIn.ok());
}

TEST_F(LocalServiceCallersTest, TheSecretIsPrivateAndOutlivesARestart) {
    const auto path = localservice::StandInSecret::pathIn(directory_);
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // The mask drops the file type bits and leaves the permissions: read and write for the owner,
    // nothing for group or others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    const std::string before = world->standInSecret();
    // The old harness is ended first. Assigning the new one directly would construct it while the
    // old one still had the folder open.
    world.reset();
    world = std::make_unique<Harness>(directory_);
    EXPECT_EQ(world->standInSecret(), before);
    EXPECT_EQ(localservice::StandInSecret(testsupport::makeTemporaryFolder("secret")).text().size(),
              64u);
    // Each new folder gets a secret of its own, so this one must differ from the one kept in the
    // fixture's folder.
    EXPECT_NE(localservice::StandInSecret(testsupport::makeTemporaryFolder("secret")).text(),
              before);
}

// A kept secret is taken only at its own length: a file one character longer was not made by
// the service, and is no secret of its own.
TEST(LocalServiceSecretFileTest, AKeptSecretIsTakenOnlyAtItsOwnLength) {
    const std::string secret(64, 'a');
    const struct {
        const char* name;
        std::string held;
        bool kept;
    } cases[] = {
        {"a secret", secret, true},
        {"one character short", secret.substr(0, 63), false},
        {"one character more", secret + "b", false},
        {"empty", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto folder = testsupport::makeTemporaryFolder("secret");
        {
            // The inner block closes the stream, which puts the text on disk before kept() reads
            // it.
            std::ofstream file(localservice::StandInSecret::pathIn(folder), std::ios::binary);
            file << c.held;
        }
        const auto kept = localservice::StandInSecret::kept(folder);
        // A file of the wrong length gives no value at all, not a shortened or padded secret.
        EXPECT_EQ(kept.has_value(), c.kept);
        if (kept) {
            EXPECT_TRUE(kept->matches(secret));
        }
        std::filesystem::remove_all(folder);
    }
}

TEST_F(LocalServiceCallersTest, AnOfferIsCompletedOnlyThroughTheLinkMadeForTheMember) {
    Member alice = world->signUp("Alice");
    Member bob = world->signUp("Bob");
    // Finds the survey in the member's own list of offers and returns the path of its link, or an
    // empty string when the survey is not listed.
    auto surveyURL = [&](const Member& member) {
        Answer list = world->get("/rewards/getPointGrantItemList/v1/" + member.token + "/" +
                                 member.uuid + "/en/8.001000/1");
        for (const auto& item : list.json["pointItems"])
            if (item["pointGrantId"] == "survey")
                return pathOf(item["url"].get<std::string>());
        return std::string();
    };
    const std::string alices = surveyURL(alice);
    // Without a proof in the link, the altered links below would test nothing.
    ASSERT_NE(alices.find("proof="), std::string::npos) << alices;
    const std::string bobsID = std::to_string(bob.identifier);
    const std::string alicesID = std::to_string(alice.identifier);
    // Takes the text by value, so the caller's link stays as it was. The part to replace must
    // occur in it, since replace() throws when find() has found nothing.
    auto replaced = [](std::string text, const std::string& from, const std::string& to) {
        return text.replace(text.find(from), from.size(), to);
    };
    // In order: no proof, an empty proof, Alice's proof with Bob's number, and Alice's proof on
    // another offer. A proof therefore has to hold for both the member and the offer.
    const std::string refused[] = {
        "/offers/survey/complete?member=" + bobsID,
        "/offers/survey/complete?member=" + bobsID + "&proof=",
        replaced(alices, "member=" + alicesID, "member=" + bobsID),
        replaced(alices, "/survey/", "/welcome/"),
    };
    for (const auto& path : refused)
        EXPECT_EQ(world->get(path).status, 403) << path;
    auto grant = [&](const Member& member) {
        return world->post(
            "/rewards/grantPoint/v1",
            {{"token", member.token}, {"uuid", member.uuid}, {"pointGrantId", "survey"}});
    };
    // Bob is refused before he opens his link, which shows that none of the attempts above
    // completed his offer. After his own link the same request succeeds.
    EXPECT_FALSE(grant(bob).ok());
    EXPECT_EQ(world->get(surveyURL(bob)).status, 200);
    EXPECT_TRUE(grant(bob).ok());
    EXPECT_FALSE(grant(alice).ok()) << "Bob's link did not complete Alice's offer";
}

TEST_F(LocalServiceCallersTest, ShopContentsGoOnlyToTheirBuyer) {
    Member shop = world->signUp("Shop");
    Member buyer = world->signUp("Alice");
    Member other = world->signUp("Bob");
    // The product is named after its seller: a shop with identifier 7 sells "7-wallpaper".
    const std::string product = std::to_string(shop.identifier) + "-wallpaper";
    // The points are set directly in the database, so the purchase can be paid for without earning
    // them first.
    world->service->world().db().run("UPDATE members SET points = 500 WHERE id = ?",
                                     {buyer.identifier});
    Answer bought = world->post("/rewards/purchase/v1", {{"token", buyer.token},
                                                         {"uuid", buyer.uuid},
                                                         {"transactionId", ""},
                                                         {"productId", product}});
    ASSERT_TRUE(bought.ok()) << bought.body;
    const std::string contents = pathOf(bought.json["contentsUrl"].get<std::string>());
    EXPECT_EQ(world->get(contents).status, 200);
    const std::string bare = "/shop-contents/" + product + "/summer.zip";
    std::string borrowed = contents;
    const std::string from = "member=" + std::to_string(buyer.identifier);
    // Keeps the buyer's proof and changes only the member, as someone passing the link off as
    // their own would.
    borrowed.replace(borrowed.find(from), from.size(),
                     "member=" + std::to_string(other.identifier));
    for (const auto& path :
         {bare, bare + "?member=" + std::to_string(buyer.identifier), borrowed}) {
        Answer answer = world->get(path);
        EXPECT_EQ(answer.status, 403) << path;
        // Zip archives begin with the bytes "PK", so a refusal must not carry the contents along
        // with its 403.
        EXPECT_NE(answer.body.substr(0, 2), "PK");
    }
}

}  // namespace

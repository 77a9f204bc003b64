#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "NetTestSupport.h"
#include "platform/foundation/Config.h"
#include "platform/net/HTTPRequestOperation.h"
#include "platform/net/OwnerKey.h"
#include "platform/net/RedirectRule.h"

using testsupport::CannedResponse;
using testsupport::StandInService;

namespace nettest {
namespace {

// Two services on different loopback ports: "here" redirects, "elsewhere" is another
// origin that must never see what was meant for "here".
class RedirectTest : public NetFixture {
  protected:
    StandInService& here = service;
    StandInService elsewhere;

    void SetUp() override {
        NetFixture::SetUp();
        elsewhere.route("*", "/landing", CannedResponse::json(Json{{"at", "elsewhere"}}));
        here.route("*", "/landing", CannedResponse::json(Json{{"at", "here"}}));
    }

    void redirect(const std::string& from, int status, const std::string& to) {
        CannedResponse answer = CannedResponse::text("moved", "text/plain", status);
        answer.headers["Location"] = to;
        here.route("*", from, answer);
    }

    // Starts `op` and runs until it has answered either way.
    bool finish(net::HTTPRequestOperation& op) {
        bool done = false;
        op.setCompletionBlockWithSuccess(
            [&](net::HTTPRequestOperation&) { done = true; },
            [&](net::HTTPRequestOperation&, const foundation::Error&) { done = true; });
        op.start();
        return runUntil([&] { return done; });
    }

    static net::URLRequest withSecrets(net::URLRequest request) {
        request.setValue("secret-key", "API-KEY");
        request.setValue("member-token", "SNS_TOKEN");
        return request;
    }
};

TEST_F(RedirectTest, APlainGetFollowsToAnotherOriginWithoutTheCallersHeaders) {
    redirect("/image", 302, elsewhere.url("/landing"));
    auto request = get("/image");
    request.setValue("custom-value", "X-Custom");
    request.setValue("Lirvane/1.0", "User-Agent");
    request.setValue("ja", "Accept-Language");
    auto outcome = runJSON(request);
    ASSERT_TRUE(outcome.succeeded) << outcome.error->description();
    EXPECT_EQ(outcome.json["at"], "elsewhere");
    ASSERT_EQ(elsewhere.requestCount(), 1u);
    auto received = *elsewhere.lastRequest();
    EXPECT_EQ(received.method, "GET");
    EXPECT_FALSE(received.header("X-Custom"));
    EXPECT_EQ(received.header("User-Agent"), "Lirvane/1.0");
    EXPECT_EQ(received.header("Accept-Language"), "ja");
}

TEST_F(RedirectTest, RequestsThatMayNotLeaveTheOriginStopWithAnErrorAndTellNobody) {
    struct Case {
        const char* name;
        std::string method;
        std::string body;
        int status;
        std::string header;  // set on the request
        net::URLRequestRedirects redirects;
    };
    const Case cases[] = {
        {"POST with body, 307", "POST", "token=t&secret=s", 307, "",
         net::URLRequestRedirects::Follow},
        {"PUT, 308", "PUT", "x", 308, "", net::URLRequestRedirects::Follow},
        {"GET with Authorization", "GET", "", 302, "Authorization",
         net::URLRequestRedirects::Follow},
        {"GET with Cookie", "GET", "", 301, "Cookie", net::URLRequestRedirects::Follow},
        {"service request (same origin only)", "GET", "", 302, "",
         net::URLRequestRedirects::SameOrigin},
    };
    redirect("/api", 307, elsewhere.url("/landing"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        redirect("/api", c.status, elsewhere.url("/landing"));
        auto request = withSecrets(get("/api"));
        request.setHTTPMethod(c.method);
        request.setHTTPBody(c.body);
        if (!c.header.empty())
            request.setValue("credential", c.header);
        request.setRedirects(c.redirects);
        auto outcome = runJSON(request);
        EXPECT_FALSE(outcome.succeeded);
        ASSERT_TRUE(outcome.error);
        EXPECT_EQ(outcome.error->domain, foundation::kURLErrorDomain);
        EXPECT_EQ(outcome.error->code, foundation::kURLErrorBadServerResponse);
        EXPECT_EQ(outcome.status, c.status);
    }
    EXPECT_EQ(elsewhere.requestCount(), 0u);
}

TEST_F(RedirectTest, WithinTheOriginEverythingIsKept) {
    redirect("/api", 307, "/landing");
    auto request = withSecrets(get("/api"));
    request.setHTTPMethod("POST");
    request.setHTTPBody("a=1");
    request.setValue("application/x-www-form-urlencoded", "Content-Type");
    request.setRedirects(net::URLRequestRedirects::SameOrigin);
    auto outcome = runJSON(request);
    ASSERT_TRUE(outcome.succeeded);
    EXPECT_EQ(outcome.json["at"], "here");
    auto received = *here.lastRequest();
    EXPECT_EQ(received.path, "/landing");
    EXPECT_EQ(received.method, "POST");
    EXPECT_EQ(received.body, "a=1");
    EXPECT_EQ(received.header("API-KEY"), "secret-key");
    EXPECT_EQ(received.header("SNS_TOKEN"), "member-token");
}

TEST_F(RedirectTest, SeeOtherTurnsAPostIntoAGetWithoutItsBody) {
    redirect("/form", 303, "/landing");
    auto request = get("/form");
    request.setHTTPMethod("POST");
    request.setHTTPBody("a=1");
    request.setValue("application/x-www-form-urlencoded", "Content-Type");
    ASSERT_TRUE(runJSON(request).succeeded);
    auto received = *here.lastRequest();
    EXPECT_EQ(received.method, "GET");
    EXPECT_EQ(received.body, "");
    EXPECT_FALSE(received.header("Content-Type"));
}

TEST_F(RedirectTest, ALoopOfRedirectsEndsAsTooManyRedirects) {
    redirect("/loop", 302, "/loop");
    auto outcome = runJSON(get("/loop"));
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->code, -1007);
    EXPECT_EQ(here.requestCount(), std::size_t(net::RedirectRule::kMaximumRedirects) + 1);
}

TEST_F(RedirectTest, ADownloadKeepsOnlyTheBodyOfTheLastHop) {
    redirect("/file", 302, elsewhere.url("/payload"));
    elsewhere.route("GET", "/payload", CannedResponse::text("the real content"));
    auto path = sandbox() / "download.txt";
    auto op = net::HTTPRequestOperation::make(get("/file"));
    op->setOutputFilePath(path);
    ASSERT_TRUE(finish(*op));
    ASSERT_FALSE(op->error());
    EXPECT_EQ(op->response()->URL(), elsewhere.url("/payload"));
    std::ifstream in(path);
    std::stringstream content;
    content << in.rdbuf();
    EXPECT_EQ(content.str(), "the real content");
}

TEST_F(RedirectTest, NoneHandsTheRedirectAnswerBack) {
    redirect("/hop", 302, elsewhere.url("/landing"));
    auto request = get("/hop");
    request.setRedirects(net::URLRequestRedirects::None);
    auto op = net::HTTPRequestOperation::make(request);
    op->setAcceptableStatusCodes(100, 599);
    ASSERT_TRUE(finish(*op));
    ASSERT_TRUE(op->response());
    EXPECT_EQ(op->response()->statusCode(), 302);
    EXPECT_EQ(op->response()->valueForHTTPHeaderField("Location"), elsewhere.url("/landing"));
    EXPECT_EQ(elsewhere.requestCount(), 0u);
}

TEST(RedirectRuleTest, DecidesEachHop) {
    using Kind = net::RedirectRule::Decision::Kind;
    struct Case {
        std::string from;
        std::string method;
        long status;
        std::string to;
        net::URLRequestRedirects redirects;
        Kind kind;
        long errorCode;
    };
    const auto Follow = net::URLRequestRedirects::Follow;
    const auto Same = net::URLRequestRedirects::SameOrigin;
    const auto None = net::URLRequestRedirects::None;
    const Case cases[] = {
        {"https://a.test/x", "GET", 302, "http://a.test/y", Follow, Kind::Fail, -1022},
        {"https://a.test/x", "GET", 301, "http://b.test/y", Follow, Kind::Fail, -1022},
        {"https://a.test/x", "GET", 307, "https://a.test:443/y", Same, Kind::Follow, 0},
        {"http://a.test/x", "GET", 302, "https://a.test/y", Same, Kind::Fail, -1011},
        {"http://a.test/x", "GET", 302, "http://a.test:8080/y", Same, Kind::Fail, -1011},
        {"http://A.test/x", "GET", 302, "http://a.TEST:80/y", Same, Kind::Follow, 0},
        {"http://a.test/x", "GET", 302, "https://b.test/y", Follow, Kind::Follow, 0},
        {"http://a.test/x", "HEAD", 302, "https://b.test/y", Follow, Kind::Follow, 0},
        {"http://a.test/x", "DELETE", 302, "https://b.test/y", Follow, Kind::Fail, -1011},
        {"http://a.test/x", "GET", 302, "ftp://b.test/y", Follow, Kind::Fail, -1002},
        {"http://a.test/x", "GET", 200, "http://b.test/y", Follow, Kind::HandBack, 0},
        {"http://a.test/x", "GET", 304, "http://b.test/y", Follow, Kind::HandBack, 0},
        {"https://a.test/x", "GET", 302, "http://a.test/y", None, Kind::HandBack, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from + " " + c.method + " " + std::to_string(c.status) + " " + c.to);
        net::URLRequest request(c.from);
        request.setHTTPMethod(c.method);
        request.setRedirects(c.redirects);
        auto decision = net::RedirectRule::next(request, c.status, c.to);
        EXPECT_EQ(decision.kind, c.kind);
        EXPECT_EQ(decision.errorCode, c.errorCode);
        if (decision.kind == Kind::Follow) {
            EXPECT_EQ(decision.next.URL(), c.to);
        }
    }
}

// The local world's key goes with every request to the world's hosts, and not with the next
// hop of a redirect to another origin, nor to a host no setting names as the world's.
TEST_F(RedirectTest, TheWorldsKeyGoesToTheWorldAlone) {
    auto& config = foundation::Config::shared();
    config.set("service.baseURL", here.baseURL());
    config.set("standIn.ownerKey", "the-owners-key");
    redirect("/away", 302, elsewhere.url("/landing"));
    ASSERT_TRUE(runJSON(get("/landing")).succeeded);
    EXPECT_EQ(here.lastRequest()->header("X-Owner-Key"), "the-owners-key");
    ASSERT_TRUE(runJSON(get("/away")).succeeded);
    EXPECT_EQ(elsewhere.lastRequest()->header("X-Owner-Key"), std::nullopt);
    ASSERT_TRUE(runJSON(net::URLRequest(elsewhere.url("/landing"))).succeeded);
    EXPECT_EQ(elsewhere.lastRequest()->header("X-Owner-Key"), std::nullopt);
}

TEST_F(RedirectTest, OnlyTheLoopbackOriginsTheSettingsNameAreTheWorlds) {
    auto& config = foundation::Config::shared();
    config.set("service.baseURL", "http://127.0.0.1:5000");
    config.set("verification.baseURL", "http://127.0.0.1:5001");
    config.set("facebook.baseURL", "http://127.0.0.1:5000/facebook/");
    config.set("site.baseURL", "https://www.lirvane.example");
    config.set("standIn.ownerKey", "k");
    const std::pair<const char*, bool> cases[] = {
        {"http://127.0.0.1:5000/accounts/get/v3r/1", true},
        {"http://127.0.0.1:5000", true},
        {"http://127.0.0.1:5001/sms/send", true},
        {"http://127.0.0.1:5002/", false},
        {"http://localhost:5000/", false},
        {"https://127.0.0.1:5000/", false},
        {"https://www.lirvane.example/", false},
        {"http://127.0.0.1:5000.evil.example/", false},
        {"not a url", false},
    };
    for (const auto& [url, carries] : cases)
        EXPECT_EQ(net::OwnerKey::forURL(url),
                  carries ? std::optional<std::string>("k") : std::nullopt)
            << url;
    for (const char* unusable : {"", "k\r\nX-Other: 1", "k k"}) {
        config.set("standIn.ownerKey", unusable);
        EXPECT_EQ(net::OwnerKey::forURL("http://127.0.0.1:5000/"), std::nullopt) << unusable;
    }
}

}  // namespace
}  // namespace nettest

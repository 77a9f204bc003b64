#include <gtest/gtest.h>

#include "app/service/APIManager.h"
#include "app/service/APIRequest.h"
#include "app/service/IDServerManager.h"
#include "app/service/LRVAccountManager.h"
#include "app/service/LRVMutableUserAccount.h"
#include "app/service/LRVUserAccount.h"
#include "app/service/MemberSession.h"
#include "app/support/ErrorManager.h"
#include "app/support/NSError+LRVUtilities.h"
#include "app/support/NSString+AES.h"
#include "platform/foundation/CompilerWarnings.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/Text.h"
#include "platform/net/MultipartFormData.h"
#include "platform/net/NetworkActivityIndicator.h"
#include "platform/net/URLRequest.h"
#include "support/StandInService.h"
#include "support/TestFixture.h"

namespace {

using testsupport::CannedResponse;
using testsupport::RecordedRequest;

// Stored in the account by becomeMember and used again as the AES key that decrypts the idsToken
// field of a renewal request. Both uses have to see the same value, or the decryption check fails.
constexpr const char* kMemberEmergencyToken = "0123456789abcdef";

// What one request came to. A correct run fills either json or error, and calls ends at 1; a
// request whose recovery reported twice would show as calls above 1 even if the last result looked
// right.
struct APIOutcome {
    bool finished = false;
    int calls = 0;
    std::optional<Json> json;
    std::optional<foundation::Error> error;
};

// The fixture for the client tests. Its helpers change the real shared account, so a sign-in made
// by a test is what the client sees from that moment, including for requests already out.
class APIManagerTest : public testsupport::Fixture {
  protected:
    testsupport::StandInService service;

    // The base set-up runs first and the settings are laid over it. The language order matters to
    // later checks: it gives the Accept-Language weights and the "ja" locale that an activation
    // posts.
    void SetUp() override {
        testsupport::Fixture::SetUp();
        foundation::Config::shared().set("languages", Json::array({"ja", "en"}));
        service.useForAllEndpoints();
        // The count is static and a fifth unconfirmed renewal turns into an error, so a count left
        // over from an earlier test would make a later one fail too soon.
        IDServerManager::resetRenewalCount();
    }

    LRVUserAccount& account() { return LRVAccountManager::currentAccount(); }

    // Signs a member in by writing all the fields in one transaction, so that no state with the
    // new identifier and the old token is seen between. A failed ASSERT in here returns from this
    // helper but not from the test that called it.
    void becomeMember(std::int64_t identifier, const std::string& token) {
        foundation::Error error;
        ASSERT_TRUE(account().updateAccountWithTransaction(
            [&](LRVMutableUserAccount& m) {
                m.setLevel(1);
                m.setSNSIdentifier(identifier);
                m.setSNSToken(token);
                m.setIDSToken("ids-token");
                m.setIDSEmergencyToken(kMemberEmergencyToken);
                m.setIDSUserID("ids-user");
            },
            &error))
            << error.description();
    }

    // Builds the two callbacks over one shared outcome. They hold the shared_ptr by value, so an
    // answer that arrives after the test body has given up still writes into live memory. Both
    // raise calls, which lets a test tell one callback from two.
    std::pair<APIManager::SuccessHandler, APIManager::FailureHandler> handlers(
        std::shared_ptr<APIOutcome> o) {
        return {[o](const Json& json) {
                    o->finished = true;
                    ++o->calls;
                    o->json = json;
                },
                [o](const foundation::Error& error) {
                    o->finished = true;
                    ++o->calls;
                    o->error = error;
                }};
    }

    // Made, as a member's request is, in the session of the moment.
    APIOutcome send(APIMethod method, const std::string& path, const Json& params = Json()) {
        // Sends in the current session and blocks until a callback comes. EXPECT is used because
        // ASSERT cannot stand in a function that returns a value; on a timeout the caller
        // therefore gets an outcome with neither json nor error, and has to check before
        // dereferencing. The outcome is copied at the first callback, so one that comes later is
        // not in the returned calls.
        auto o = std::make_shared<APIOutcome>();
        auto [s, f] = handlers(o);
        APIManager::apiRequest({.method = method,
                                .urlPath = path,
                                .params = params,
                                .session = LRVAccountManager::currentSession()},
                               s, f);
        EXPECT_TRUE(runUntil([&] { return o->finished; }));
        return *o;
    }

    // Compares the whole recorded path, so callers must include the "/service" prefix that
    // routeJSON adds by itself. The matches keep the order in which the service lists them, which
    // the re-send tests use to tell the first try from the second.
    std::vector<RecordedRequest> requestsTo(const std::string& path) {
        std::vector<RecordedRequest> found;
        for (auto& r : service.requests()) {
            if (r.path == path)
                found.push_back(r);
        }
        return found;
    }

    // Takes the path as a caller of the client writes it and adds the prefix of the service's base
    // URL. Calling it again for the same method and path has to replace the answer, since the
    // table tests re-route one path for case after case.
    void routeJSON(const std::string& method, const std::string& path, const Json& body,
                   int status = 200) {
        service.route(method, "/service" + path, CannedResponse::json(body, status));
    }

    // The failure envelope whose code picks the recovery: err.032 leads to a renewal, err.037 to a
    // redistribution and err.045 to an activation of the device. Other codes go to the caller as
    // errors.
    static Json tokenError(const char* code) {
        return Json{{"status", 0}, {"error", {{"code", code}}}};
    }

    // What happens to member 42 between a request and its answer.
    enum class Meanwhile { Nothing, ContentReset, SignOutAndIn, OtherMember, SignOut };
    // Changes the account while a request is out. It must be called after the request was made and
    // before the loop runs again, so that the request belongs to the old session and its answer
    // meets the new state.
    void happen(Meanwhile event) {
        switch (event) {
            case Meanwhile::Nothing:
                break;
            case Meanwhile::ContentReset:
                LRVAccountManager::sharedInstance().beginMemberSessionAfterContentReset();
                break;
            case Meanwhile::SignOutAndIn:
                // The same identifier comes back with a different token, so a client that
                // recognised the member by token instead of identifier would take them for a
                // stranger.
                ASSERT_TRUE(LRVAccountManager::setLevelToROMForced());
                becomeMember(42, "second-token");
                break;
            case Meanwhile::OtherMember:
                ASSERT_TRUE(LRVAccountManager::setLevelToROMForced());
                becomeMember(43, "other-token");
                break;
            case Meanwhile::SignOut:
                ASSERT_TRUE(LRVAccountManager::setLevelToROMForced());
                break;
        }
    }
    // A fresh start for one case of a table: member 42 holding "old-token", and a token server
    // that renews it to "new-token".
    void startAsMemberWithARenewal() {
        // The order counts: the new start comes first, then the record is emptied, and then the
        // member and routes of this case are set up, so that requests of the previous case are not
        // counted in this one.
        startNextTest();
        service.clearRequests();
        becomeMember(42, "old-token");
        // A renewal takes two requests: this one hands out the token and the completion below
        // confirms it. Both are routed, since a renewal without its confirmation adds to the
        // unconfirmed count.
        routeJSON("POST", "/apptoken/renew/v1", Json{{"status", 1}, {"newAppToken", "new-token"}});
        routeJSON("POST", "/apptoken/complete/v1", Json{{"status", 1}});
    }
};

// An answer succeeds on its status field, not on HTTP 200 alone: 1 as a number, as text or as true
// passes. Anything else, a missing status included, becomes a "Lirvane" error with code 400 that
// carries the whole answer as its userInfo.
TEST_F(APIManagerTest, StatusEnvelopeTable) {
    struct Case {
        const char* name;
        Json answer;
        bool succeeds;
    };
    const Case cases[] = {
        {"number 1", Json{{"status", 1}}, true},  {"text 1", Json{{"status", "1"}}, true},
        {"true", Json{{"status", true}}, true},   {"number 0", Json{{"status", 0}}, false},
        {"text 0", Json{{"status", "0"}}, false}, {"other text", Json{{"status", "ok"}}, false},
        {"absent", Json{{"value", 1}}, false},
    };
    for (const auto& c : cases) {
        // One path serves all the cases, each replacing the answer of the one before. Since send
        // waits for the callback, no earlier request is still out when the route changes.
        routeJSON("GET", "/envelope", c.answer);
        APIOutcome o = send(APIMethod::GET, "/envelope");
        EXPECT_EQ(o.calls, 1) << c.name;
        if (c.succeeds) {
            ASSERT_TRUE(o.json) << c.name;
            EXPECT_EQ(*o.json, c.answer) << c.name;
        } else {
            ASSERT_TRUE(o.error) << c.name;
            EXPECT_EQ(o.error->domain, "Lirvane") << c.name;
            EXPECT_EQ(o.error->code, 400) << c.name;
            EXPECT_EQ(o.error->userInfo(), c.answer) << c.name;
        }
    }
}

TEST_F(APIManagerTest, OtherServiceErrorsReachTheCallerWithTheAnswer) {
    Json answer = tokenError("err.045");
    // This code is outside the three that start a recovery, so the error comes straight back. The
    // error's own code stays 400, while getErrorCode reads the envelope: "err.012" gives decimal
    // 12, with the leading zero dropped.
    answer["error"]["code"] = "err.012";
    routeJSON("GET", "/x", answer);
    APIOutcome o = send(APIMethod::GET, "/x");
    ASSERT_TRUE(o.error);
    EXPECT_EQ(o.error->code, 400);
    EXPECT_EQ(o.error->userInfo(), answer);
    EXPECT_EQ(ErrorManager::getErrorCode(*o.error), 12);
}

// Under an HTTP error status the body decides which way an answer goes. JSON is handled by its
// envelope and leaves no HTTPStatusCode in the error; a body that is not JSON cannot say anything,
// so the status itself is kept.
TEST_F(APIManagerTest, Http500WithJsonGoesThroughRecoveryAndWithHtmlCarriesTheStatus) {
    Json answer = tokenError("err.003");
    routeJSON("GET", "/json500", answer, 500);
    APIOutcome json = send(APIMethod::GET, "/json500");
    ASSERT_TRUE(json.error);
    // The same kind of envelope under HTTP 200 gives a "Lirvane" error, as the envelope table
    // shows. Under 500 the domain differs, so callers cannot rely on the domain alone to recognise
    // a service error.
    EXPECT_NE(json.error->domain, "Lirvane");
    EXPECT_FALSE(json.error->userInfo().contains("HTTPStatusCode"));

    service.route("GET", "/service/html500",
                  CannedResponse::text("<html>oops</html>", "text/html", 500));
    APIOutcome html = send(APIMethod::GET, "/html500");
    ASSERT_TRUE(html.error);
    // The status is stored as text, so it must be read as a string; a reader asking for a number
    // would not find one.
    EXPECT_EQ(html.error->userInfo().value("HTTPStatusCode", ""), "500");

    service.route("GET", "/service/busy", CannedResponse::text("busy", "text/plain", 503));
    APIOutcome busy = send(APIMethod::GET, "/busy");
    ASSERT_TRUE(busy.error);
    // With no envelope to read, the code is taken from the HTTP status, so a plain-text 503 still
    // gives 503.
    EXPECT_EQ(ErrorManager::getErrorCode(*busy.error), 503);
}

// An error status whose answer is the service's envelope reaches the caller with the envelope's
// code, whose message the person sees: a local world's refusal of another user's program says
// whose the world is, not that the server is busy. Without an envelope the status decides.
TEST_F(APIManagerTest, AnErrorStatusWithTheEnvelopeCarriesItsCode) {
    auto envelope = [](const char* code) {
        return Json{{"status", 0}, {"error", {{"code", code}, {"message", "why"}}}};
    };
    struct Case {
        const char* name;
        CannedResponse answer;
        long code;
        const char* key;
    };
    // The envelope wins over the status: err.079 under HTTP 403 gives 79 and its own message.
    // Without an envelope the two statuses part ways. A bare 403 becomes the general bad-response
    // code, shown with the 503 text, while a bare 503 keeps 503 as its code.
    const Case cases[] = {
        {"403, the world's refusal", CannedResponse::json(envelope("err.403"), 403), 403,
         "ERROR_MESSAGE_403"},
        {"403, another refusal", CannedResponse::json(envelope("err.079"), 403), 79,
         "ERROR_MESSAGE_079"},
        {"403 without a body", CannedResponse::text("", "application/json", 403),
         foundation::kURLErrorBadServerResponse, "ERROR_MESSAGE_503"},
        {"403 with a page", CannedResponse::text("<p>no</p>", "text/html", 403),
         foundation::kURLErrorBadServerResponse, "ERROR_MESSAGE_503"},
        {"503, the gate's envelope", CannedResponse::json(envelope("err.503"), 503), 503,
         "ERROR_MESSAGE_503"},
        {"503 without a body", CannedResponse::text("", "text/plain", 503), 503,
         "ERROR_MESSAGE_503"},
    };
    for (const auto& c : cases) {
        service.route("GET", "/service/refused", c.answer);
        APIOutcome o = send(APIMethod::GET, "/refused");
        EXPECT_EQ(o.calls, 1) << c.name;
        ASSERT_TRUE(o.error) << c.name;
        EXPECT_EQ(ErrorManager::getErrorCode(*o.error), c.code) << c.name;
        // The code alone is not enough, because two different codes share one text here. The
        // formatted error is compared with the localized string to pin down what the person reads.
        EXPECT_EQ(LRVUtilities::formattedErrorWithError(*o.error).localizedDescription(),
                  foundation::localizedString(c.key))
            << c.name;
    }
}

// An array is valid JSON but cannot hold a status, nor serve as the error's userInfo. The failure
// therefore has the usual code 400 with the HTTP status in place of the answer, here "200" because
// the transfer itself went well.
TEST_F(APIManagerTest, NonDictionaryAnswerFailsWithTheStatusCode) {
    routeJSON("GET", "/list", Json::array({1, 2}));
    APIOutcome o = send(APIMethod::GET, "/list");
    ASSERT_TRUE(o.error);
    EXPECT_EQ(o.error->domain, "Lirvane");
    EXPECT_EQ(o.error->code, 400);
    EXPECT_EQ(o.error->userInfo().value("HTTPStatusCode", ""), "200");
}

TEST_F(APIManagerTest, ARedirectToAnotherHostStopsWithAnErrorAndCarriesNothingThere) {
    becomeMember(42, "member-token");
    testsupport::StandInService elsewhere;
    // The other host would answer any request with a success. If the client followed the redirect,
    // the test would see json where it expects an error, as well as a raised request count.
    elsewhere.route("*", "/*", CannedResponse::json(Json{{"status", 1}}));
    for (const char* method : {"GET", "POST"}) {
        // Status 307 asks for the same method and body to be sent to the new place, so following
        // it would pass on the form's token. A client that merely turned the POST into a GET would
        // be hiding the problem this test is after.
        CannedResponse moved = CannedResponse::text("", "text/plain", 307);
        moved.headers["Location"] = elsewhere.url("/collect");
        service.route(method, "/service/moved", moved);
    }
    auto o = std::make_shared<APIOutcome>();
    auto [s, f] = handlers(o);
    // The token travels twice, as a header and as a form field, so that the final count of zero
    // covers both ways in which it could reach the other host.
    APIManager::apiRequest({.method = APIMethod::POST,
                            .urlPath = "/moved",
                            .headerToken = std::string("header-token"),
                            .params = Json{{"token", "member-token"}}},
                           s, f);
    ASSERT_TRUE(runUntil([&] { return o->finished; }));
    ASSERT_TRUE(o->error);
    EXPECT_EQ(o->error->domain, foundation::kURLErrorDomain);
    EXPECT_EQ(o->error->userInfo().value("HTTPStatusCode", ""), "307");
    APIOutcome get = send(APIMethod::GET, "/moved");
    ASSERT_TRUE(get.error);
    EXPECT_EQ(get.error->domain, foundation::kURLErrorDomain);
    // Checked after both the POST and the GET, so one count covers the two methods.
    EXPECT_EQ(elsewhere.requestCount(), 0u);
}

// A relative path is cut at its slashes, empty pieces are dropped, and the rest is joined to the
// base with single slashes: "a//b///c/" becomes "/a/b/c". An address that is already whole is
// returned as it stands, its trailing slash included.
TEST_F(APIManagerTest, UrlJoiningRule) {
    std::string base = service.baseURL(testsupport::StandInService::Endpoint::Service);
    EXPECT_EQ(APIManager::URLForPath("/a/b"), base + "/a/b");
    EXPECT_EQ(APIManager::URLForPath("a//b///c/"), base + "/a/b/c");
    EXPECT_EQ(APIManager::URLForPath("/apptoken/renew/v1/"), base + "/apptoken/renew/v1");
    EXPECT_EQ(APIManager::URLForPath("https://other.example/x/"), "https://other.example/x/");
    // The base may be configured with a trailing slash without giving a double one. The setting
    // stays in force for the rest of the test, which is harmless because the joined result is the
    // same.
    foundation::Config::shared().set("service.baseURL", base + "/");
    EXPECT_EQ(APIManager::URLForPath("/a"), base + "/a");
    // A piece the caller escaped already (an encoded query) is not escaped twice; what
    // cannot stand in a path is.
    EXPECT_EQ(APIManager::URLForPath("/mentions/Ym8%3D"), base + "/mentions/Ym8%3D");
    // A percent sign counts as an escape when two hex digits follow it. In "100%/a" a slash
    // follows, so the sign becomes %25, and the space, "?" and "#" are escaped so that they stay
    // inside the path instead of starting a query or fragment.
    EXPECT_EQ(APIManager::URLForPath("/q/100%/a b?x#y"), base + "/q/100%25/a%20b%3Fx%23y");
    // The two ways an escape can be malformed: "%zz" has no hex digits, and "%4" ends after one.
    // Reading ahead without a length check would go wrong on the second.
    EXPECT_EQ(APIManager::URLForPath("/q/%zz%4"), base + "/q/%25zz%254");

    // The same rule seen on the wire: the untidy path must reach the tidy route.
    routeJSON("GET", "/joined/path", Json{{"status", 1}});
    EXPECT_TRUE(send(APIMethod::GET, "//joined//path/").json);
    // Routed without the "/service" prefix, so it is reached only if the whole address is used
    // without the base in front of it.
    service.route("GET", "/stamp/whole", CannedResponse::json(Json{{"status", 1}}));
    EXPECT_TRUE(send(APIMethod::GET, service.url("/stamp/whole")).json);
}

// GET and DELETE carry their parameters in the query and leave the body empty; POST and PUT send
// them as a form. The values are read back decoded here, so this checks where they go, while the
// next test checks the exact bytes.
TEST_F(APIManagerTest, ParameterEncodingsByMethod) {
    for (const char* method : {"GET", "POST", "PUT", "DELETE"})
        routeJSON(method, "/p", Json{{"status", 1}});
    Json params{{"name", "a b&c"}, {"n", 5}};
    const std::pair<APIMethod, bool> cases[] = {{APIMethod::GET, true},
                                                {APIMethod::POST, false},
                                                {APIMethod::PUT, false},
                                                {APIMethod::DELETE, true}};
    for (auto [method, inQuery] : cases) {
        service.clearRequests();
        ASSERT_TRUE(send(method, "/p", params).json);
        auto r = service.lastRequest();
        ASSERT_TRUE(r);
        if (inQuery) {
            EXPECT_EQ(r->queryValue("name"), "a b&c") << r->method;
            EXPECT_EQ(r->queryValue("n"), "5");
            EXPECT_TRUE(r->body.empty());
        } else {
            EXPECT_EQ(r->formValue("name"), "a b&c") << r->method;
            EXPECT_EQ(r->formValue("n"), "5");
            EXPECT_TRUE(foundation::text::hasPrefix(r->header("Content-Type").value_or(""),
                                                    "application/x-www-form-urlencoded"));
        }
    }
    // Builds the request without sending it, because the timeout and the cache policy leave no
    // trace in what the service records.
    net::URLRequest request = APIManager::getRequest({.method = APIMethod::GET, .urlPath = "/p"});
    EXPECT_EQ(request.timeoutInterval(), 15.0);
    EXPECT_EQ(request.cachePolicy(), net::URLRequestCachePolicy::ReloadIgnoringLocalCacheData);
}

// The bytes on the wire, compared with their literal forms, so that a fault shared by the
// client's encoder and the stand-in's decoder cannot hide.
TEST_F(APIManagerTest, WireFormsAreTheLiteralBytes) {
    for (const char* method : {"GET", "POST", "PUT", "DELETE"})
        routeJSON(method, "/w", Json{{"status", 1}});
    routeJSON("POST", "/upload", Json{{"status", 1}});
    Json params{{"name", "a b&c/é"}, {"n", 5}, {"token", "t=1+2"}};
    // The keys come out sorted, n before name before token, whatever order the caller wrote. A
    // space is %20, not a plus, and a real plus is %2B, since form decoders read a bare plus as a
    // space. The accented letter is escaped as its two UTF-8 bytes, C3 and A9.
    const std::string encoded = "n=5&name=a%20b%26c%2F%C3%A9&token=t%3D1%2B2";
    const std::pair<APIMethod, const char*> inTheQuery[] = {{APIMethod::GET, "GET"},
                                                            {APIMethod::DELETE, "DELETE"}};
    for (auto [method, wire] : inTheQuery) {
        ASSERT_TRUE(send(method, "/w", params).json);
        EXPECT_EQ(service.lastRequest()->method, wire);
        EXPECT_EQ(service.lastRequest()->query, encoded);
        EXPECT_EQ(service.lastRequest()->body, "");
    }
    // The body must be the same string as the query above, so the two places share one encoding;
    // the query has to be empty, or the token would also stand in the address.
    const std::pair<APIMethod, const char*> inTheBody[] = {{APIMethod::POST, "POST"},
                                                           {APIMethod::PUT, "PUT"}};
    for (auto [method, wire] : inTheBody) {
        ASSERT_TRUE(send(method, "/w", params).json);
        EXPECT_EQ(service.lastRequest()->method, wire);
        EXPECT_EQ(service.lastRequest()->query, "");
        EXPECT_EQ(service.lastRequest()->body, encoded);
        EXPECT_EQ(service.lastRequest()->header("Content-Type"),
                  "application/x-www-form-urlencoded; charset=utf-8");
    }

    auto o = std::make_shared<APIOutcome>();
    auto [s, f] = handlers(o);
    APIManager::apiRequest(
        {.method = APIMethod::POST,
         .kind = APIRequestKind::Multipart,
         .urlPath = "/upload",
         .params = Json{{"text", "x \"y\"\r\n"}, {"mentionUserIds", "{\"mentionUsers\":[]}"}},
         .multipartFormData =
             [](net::MultipartFormData& form) {
                 // The length is given because the data is bytes, not text: two high bytes, the
                 // four letters and a line break make 8. The data ends in its own line break, so a
                 // client that trimmed it or took it for the separator before the next boundary
                 // would give a different body.
                 form.appendPartWithFileData(std::string("\xff\xd8JPEG\r\n", 8), "photo",
                                             "sorvenka.jpg", "image/jpeg");
             }},
        s, f);
    ASSERT_TRUE(runUntil([&] { return o->finished; }));
    auto r = service.lastRequest();
    std::string type = r->header("Content-Type").value_or("");
    ASSERT_TRUE(foundation::text::hasPrefix(type, "multipart/form-data; boundary="));
    // The boundary is new for each request, so the expected body is built around the one the
    // header announces. This also proves that header and body agree on it.
    std::string b = type.substr(std::string("multipart/form-data; boundary=").size());
    // Fields come first in key order, then the file part. The text value ends in a line break of
    // its own, so two stand before the next boundary: one belongs to the value and one to the
    // framing. The last boundary is closed by two more dashes.
    EXPECT_EQ(r->body,
              "--" + b + "\r\nContent-Disposition: form-data; name=\"mentionUserIds\"\r\n\r\n" +
                  "{\"mentionUsers\":[]}\r\n--" + b +
                  "\r\nContent-Disposition: form-data; name=\"text\"\r\n\r\nx \"y\"\r\n\r\n--" + b +
                  "\r\nContent-Disposition: form-data; name=\"photo\"; filename=\"sorvenka.jpg\"" +
                  "\r\nContent-Type: image/jpeg\r\n\r\n" + std::string("\xff\xd8JPEG\r\n", 8) +
                  "\r\n--" + b + "--\r\n");
}

// Every method of both kinds, with parameters and without: the query, the body and its type
// as they leave the client ("<B>" stands for the multipart boundary, which changes per request).
TEST_F(APIManagerTest, WireFormsOfEveryKindAndMethod) {
    for (const char* method : {"GET", "POST", "PUT", "DELETE"})
        routeJSON(method, "/k", Json{{"status", 1}});
    const Json params{{"name", "a b"}, {"n", 5}};
    // Begins with a line break because the table puts it directly after a "--<B>" of its own, and
    // ends with the break that must precede the next boundary.
    const std::string part =
        "\r\nContent-Disposition: form-data; name=\"photo\"; "
        "filename=\"p.jpg\"\r\nContent-Type: image/jpeg\r\n\r\nJPEG\r\n";
    // Both parameters as form parts, sorted by key and with the number written as plain text.
    // Unlike in a query, the space in "a b" is not escaped, since the boundary does the
    // separating.
    const std::string fields =
        "--<B>\r\nContent-Disposition: form-data; name=\"n\"\r\n\r\n5\r\n"
        "--<B>\r\nContent-Disposition: form-data; name=\"name\"\r\n\r\n"
        "a b\r\n";
    const std::string form = "application/x-www-form-urlencoded; charset=utf-8";
    const std::string multipart = "multipart/form-data; boundary=<B>";
    // What the transport names an empty body it sends.
    const std::string bare = "application/x-www-form-urlencoded";
    struct Case {
        APIMethod method;
        const char* wire;  // the method on the wire
        APIRequestKind kind;
        bool withParams;
        const char* query;
        std::string body;
        std::string contentType;  // empty: no Content-Type
        bool acceptsJSON;         // "Accept: application/json" set by the client itself
    };
    // Two rows are easy to get wrong. A multipart GET has no body, so its parameters go to the
    // query and the file part is not sent. A multipart DELETE does have a body, although a plain
    // DELETE puts its parameters in the query.
    const Case cases[] = {
        {APIMethod::GET, "GET", APIRequestKind::Plain, true, "n=5&name=a%20b", "", "", false},
        {APIMethod::GET, "GET", APIRequestKind::Plain, false, "", "", "", false},
        {APIMethod::POST, "POST", APIRequestKind::Plain, true, "", "n=5&name=a%20b", form, false},
        {APIMethod::POST, "POST", APIRequestKind::Plain, false, "", "", bare, false},
        {APIMethod::PUT, "PUT", APIRequestKind::Plain, true, "", "n=5&name=a%20b", form, false},
        {APIMethod::PUT, "PUT", APIRequestKind::Plain, false, "", "", bare, false},
        {APIMethod::DELETE, "DELETE", APIRequestKind::Plain, true, "n=5&name=a%20b", "", "", false},
        {APIMethod::DELETE, "DELETE", APIRequestKind::Plain, false, "", "", "", false},
        {APIMethod::GET, "GET", APIRequestKind::Multipart, true, "n=5&name=a%20b", "", "", true},
        {APIMethod::POST, "POST", APIRequestKind::Multipart, true, "",
         fields + "--<B>" + part + "--<B>--\r\n", multipart, true},
        {APIMethod::POST, "POST", APIRequestKind::Multipart, false, "",
         "--<B>" + part + "--<B>--\r\n", multipart, true},
        {APIMethod::PUT, "PUT", APIRequestKind::Multipart, true, "",
         fields + "--<B>" + part + "--<B>--\r\n", multipart, true},
        {APIMethod::DELETE, "DELETE", APIRequestKind::Multipart, true, "",
         fields + "--<B>" + part + "--<B>--\r\n", multipart, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.wire << (c.kind == APIRequestKind::Multipart ? " multipart" : " plain")
                     << (c.withParams ? " with" : " without") << " parameters");
        service.clearRequests();
        auto o = std::make_shared<APIOutcome>();
        auto [s, f] = handlers(o);
        // The form builder is handed over in all cases, plain ones too, so the table also shows
        // that a plain request leaves the file out.
        APIManager::apiRequest({.method = c.method,
                                .kind = c.kind,
                                .urlPath = "/k",
                                .params = c.withParams ? params : Json(),
                                .multipartFormData =
                                    [](net::MultipartFormData& data) {
                                        data.appendPartWithFileData("JPEG", "photo", "p.jpg",
                                                                    "image/jpeg");
                                    }},
                               s, f);
        ASSERT_TRUE(runUntil([&] { return o->finished; }));
        ASSERT_TRUE(o->json);
        auto r = service.lastRequest();
        ASSERT_TRUE(r);
        // Every method has a route of its own: only the method on the wire tells them apart.
        EXPECT_EQ(r->method, c.wire);
        std::string type = r->header("Content-Type").value_or("");
        const std::string prefix = "multipart/form-data; boundary=";
        std::string boundary =
            foundation::text::hasPrefix(type, prefix) ? type.substr(prefix.size()) : "<none>";
        auto withBoundary = [&](std::string text) {
            return foundation::text::replacingAll(text, "<B>", boundary);
        };
        EXPECT_EQ(r->query, c.query);
        EXPECT_EQ(r->body, withBoundary(c.body));
        EXPECT_EQ(type, withBoundary(c.contentType));
        // Compares two booleans: whether the header has exactly this value, and whether the case
        // expects it. A plain request may lack the header or have another value; both count as
        // false.
        EXPECT_EQ(r->header("Accept") == "application/json", c.acceptsJSON);
    }
}

// Checks the headers a request is given in addition to its own content, on a multipart post with a
// header token, and then once more on a plain request without one.
TEST_F(APIManagerTest, FixedHeadersAndMultipart) {
    routeJSON("POST", "/upload", Json{{"status", 1}});
    auto o = std::make_shared<APIOutcome>();
    auto [s, f] = handlers(o);
    APIManager::apiRequest({.method = APIMethod::POST,
                            .kind = APIRequestKind::Multipart,
                            .urlPath = "/upload",
                            .headerToken = std::string("header-token"),
                            .params = Json{{"caption", "hi"}},
                            .multipartFormData =
                                [](net::MultipartFormData& form) {
                                    form.appendPartWithFileData("JPEGDATA", "photo", "sorvenka.jpg",
                                                                "image/jpeg");
                                }},
                           s, f);
    ASSERT_TRUE(runUntil([&] { return o->finished; }));
    ASSERT_TRUE(o->json);
    auto r = service.lastRequest();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->header("API-KEY"),
              "b3f07e9a1c4d82e65a0f3b7c9d1e4a26f8c05b3d7e9a1f42c6b08d3e5a7f1c94");
    EXPECT_EQ(r->header("UUID"), account().deviceUUID());
    EXPECT_EQ(r->header("SNS_TOKEN"), "header-token");
    EXPECT_EQ(r->header("Accept"), "application/json");
    // Follows from the languages set in SetUp: the first has weight 1 and the next is 0.1 lower.
    // Changing that list changes this string.
    EXPECT_EQ(r->header("Accept-Language"), "ja;q=1, en;q=0.9");
    auto agent = r->header("User-Agent").value_or("");
    EXPECT_NE(agent.find("; iOS "), std::string::npos) << agent;
    EXPECT_NE(agent.find("Scale/"), std::string::npos) << agent;
    EXPECT_EQ(r->formValue("caption"), "hi");
    ASSERT_TRUE(r->part("photo"));
    EXPECT_EQ(r->part("photo")->fileName, "sorvenka.jpg");
    EXPECT_EQ(r->part("photo")->content, "JPEGDATA");
    // The indicator is shared by all requests, so it must be down again by the time the caller has
    // its answer; a start without a matching stop would leave it showing.
    EXPECT_FALSE(net::NetworkActivityIndicator::shared().isNetworkActivityIndicatorVisible());

    // The key is a setting; a plain request carries no header token.
    foundation::Config::shared().set("service.apiKey", "another-key");
    // The new key takes effect on the next request, so the setting is read when a request is made
    // and not once at the start.
    ASSERT_TRUE(send(APIMethod::POST, "/upload").json);
    EXPECT_EQ(service.lastRequest()->header("API-KEY"), "another-key");
    EXPECT_FALSE(service.lastRequest()->header("SNS_TOKEN"));
}

TEST_F(APIManagerTest, RenewedTokenIsPutIntoTheGetPathAndTheRequestSentAgain) {
    becomeMember(42, "old-token");
    // The old path fails with the code for a renewal and a separate route waits under the new
    // token, so the test passes only if the client swaps the token inside the path itself.
    routeJSON("GET", "/feed/old-token/7", tokenError("err.032"));
    routeJSON("POST", "/apptoken/renew/v1", Json{{"status", 1}, {"newAppToken", "new-token"}});
    routeJSON("POST", "/apptoken/complete/v1", Json{{"status", 1}});
    routeJSON("GET", "/feed/new-token/7", Json{{"status", 1}, {"posts", Json::array()}});

    APIOutcome o = send(APIMethod::GET, "/feed/old-token/7");
    ASSERT_TRUE(o.json) << (o.error ? o.error->description() : "");
    // The failed first try is not reported. The caller sees one answer, as if the request had
    // worked at once.
    EXPECT_EQ(o.calls, 1);
    EXPECT_EQ(account().SNSToken(), "new-token");
    auto renew = requestsTo("/service/apptoken/renew/v1");
    ASSERT_EQ(renew.size(), 1u);
    EXPECT_EQ(renew[0].formValue("userIdentifier"), "42");
    auto ids = renew[0].formValue("idsToken");
    ASSERT_TRUE(ids);
    // The identity token leaves the client encrypted with the member's emergency token. Just the
    // start is compared, since more text follows the comma and the test does not fix what it is.
    auto plain = AES::AES256DecryptWithKey(*ids, std::string(kMemberEmergencyToken));
    ASSERT_TRUE(plain);
    EXPECT_TRUE(foundation::text::hasPrefix(*plain, "ids-token,"));
    auto complete = requestsTo("/service/apptoken/complete/v1");
    ASSERT_EQ(complete.size(), 1u);
    EXPECT_EQ(complete[0].formValue("appToken"), "new-token");
    EXPECT_EQ(requestsTo("/service/feed/new-token/7").size(), 1u);
    // The confirmed renewal leaves nothing outstanding, so the count is back at zero.
    EXPECT_EQ(IDServerManager::renewalCount(), 0);
}

TEST_F(APIManagerTest, RedistributedTokenReplacesTheTokenParameterOfAPost) {
    becomeMember(42, "old-token");
    int calls = 0;
    // Answers by the token in the form: the old one gets the error for a redistribution, and any
    // other gets a success that echoes the token. The path is the same for both tries, so the form
    // is the only place the swap can show.
    service.route("POST", "/service/likes/add", [&calls](const RecordedRequest& r) {
        ++calls;
        if (r.formValue("token") == "old-token")
            return CannedResponse::json(tokenError("err.037"));
        return CannedResponse::json(
            Json{{"status", "1"}, {"token-seen", r.formValue("token").value_or("")}});
    });
    routeJSON("POST", "/apptoken/redistribution/v1", Json{{"status", 1}, {"token", "new-token"}});

    APIOutcome o = send(APIMethod::POST, "/likes/add", Json{{"token", "old-token"}, {"postId", 9}});
    ASSERT_TRUE(o.json);
    EXPECT_EQ((*o.json)["token-seen"], "new-token");
    auto sent = requestsTo("/service/likes/add");
    // One refused try and one re-send. The second must still carry postId, so the swap replaces
    // the token's value and leaves the other parameters alone.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].formValue("postId"), "9");
    EXPECT_EQ(requestsTo("/service/apptoken/redistribution/v1").size(), 1u);
}

// If the recovery hands back the token the request already had, a re-send would meet the same
// refusal. The client stops with code 0, its "try again" error, after a single send, though the
// renewal itself is still confirmed.
TEST_F(APIManagerTest, RecoveryThatKeepsTheTokenEndsInTryAgain) {
    becomeMember(42, "same-token");
    routeJSON("GET", "/feed/same-token", tokenError("err.032"));
    routeJSON("POST", "/apptoken/renew/v1", Json{{"status", 1}, {"newAppToken", "same-token"}});
    routeJSON("POST", "/apptoken/complete/v1", Json{{"status", 1}});
    APIOutcome o = send(APIMethod::GET, "/feed/same-token");
    ASSERT_TRUE(o.error);
    EXPECT_EQ(o.error->domain, "Lirvane");
    EXPECT_EQ(o.error->code, 0);
    EXPECT_EQ(o.calls, 1);
    EXPECT_EQ(requestsTo("/service/feed/same-token").size(), 1u);
    EXPECT_EQ(requestsTo("/service/apptoken/complete/v1").size(), 1u);
}

TEST_F(APIManagerTest, MemberChangedWhileTheRequestWasOutEndsInTryAgainWithoutRecovery) {
    // The code would normally start a renewal, which makes the empty renewal list at the end
    // meaningful.
    routeJSON("GET", "/feed", tokenError("err.032"));
    auto o = std::make_shared<APIOutcome>();
    auto [s, f] = handlers(o);
    APIManager::apiRequest({.method = APIMethod::GET,
                            .urlPath = "/feed",
                            .session = LRVAccountManager::currentSession()},
                           s, f);
    // The answer is handled on the main queue, after this member has logged in.
    becomeMember(42, "token");
    // The loop first runs here, after the sign-in, so the answer to a request made with no member
    // meets a session that has one. Renewing now would spend a token of somebody who did not ask.
    ASSERT_TRUE(runUntil([&] { return o->finished; }));
    ASSERT_TRUE(o->error);
    EXPECT_EQ(o->error->code, 0);
    EXPECT_TRUE(requestsTo("/service/apptoken/renew/v1").empty());
}

// A token error answered after the member's session has ended: the same member (their content
// reset, or signed out and in again) renews their token, which is still theirs, and the request
// goes out again with it; once another member is signed in, the request ends in "try again" and
// asks the token server nothing, and a device-only user's renewal keeps no token.
TEST_F(APIManagerTest, ATokenErrorAfterTheSessionEndedRenewsOnlyForTheSameMember) {
    // Each case packs its whole outcome into one string, so a failure shows the result, the paths
    // sent, the renewals and the account together. In the sign-out-and-in case the account holds
    // "second-token" when the answer arrives, yet the path still has "old-token": the swap has to
    // look for the token the request was made with.
    const struct Case {
        const char* name;
        // Between the send and the answer.
        Meanwhile event;
        // What the caller got, the feed paths sent, the renewals asked, the token kept.
        std::string expected;
    } cases[] = {
        {"the member's content is reset", Meanwhile::ContentReset,
         "answer; /feed/old-token/7 /feed/new-token/7; renewals 1; member 42; token new-token"},
        {"the member signs out and in again", Meanwhile::SignOutAndIn,
         "answer; /feed/old-token/7 /feed/new-token/7; renewals 1; member 42; token new-token"},
        {"another member signs in", Meanwhile::OtherMember,
         "try again; /feed/old-token/7; renewals 0; member 43; token other-token"},
        {"the member signs out", Meanwhile::SignOut,
         "try again; /feed/old-token/7; renewals 1; member none; token none"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startAsMemberWithARenewal();
        routeJSON("GET", "/feed/old-token/7", tokenError("err.032"));
        routeJSON("GET", "/feed/new-token/7", Json{{"status", 1}});
        auto o = std::make_shared<APIOutcome>();
        auto [s, f] = handlers(o);
        APIManager::apiRequest({.method = APIMethod::GET,
                                .urlPath = "/feed/old-token/7",
                                .session = LRVAccountManager::currentSession()},
                               s, f);
        // Placed between the send and the first run of the loop; after runUntil the recovery would
        // already have finished in the old session.
        happen(c.event);
        ASSERT_TRUE(runUntil([&] { return o->finished; }));
        // The callback alone does not prove that the client has stopped. Waiting for quiet lets a
        // stray renewal or re-send arrive and be counted below.
        ASSERT_TRUE(runUntilQuiet());
        std::string seen = o->json ? "answer"
                           : o->error->domain == "Lirvane" && o->error->code == 0
                               ? "try again"
                               : o->error->description();
        seen += ";";
        for (const auto& r : service.requests()) {
            if (foundation::text::hasPrefix(r.path, "/service/feed/")) {
                seen += ' ';
                // Appends from the offset just behind "/service", so "/service/feed/old-token/7"
                // is listed as "/feed/old-token/7", the form used in the table.
                seen.append(r.path, std::string_view("/service").size());
            }
        }
        seen += "; renewals " + std::to_string(requestsTo("/service/apptoken/renew/v1").size());
        const auto member = account().SNSIdentifier();
        seen += "; member " + (member ? std::to_string(*member) : std::string("none"));
        seen += "; token " + account().SNSToken().value_or("none");
        EXPECT_EQ(seen, c.expected);
        EXPECT_EQ(o->calls, 1);
    }
}

// A device activated again for a member who signed out meanwhile: their request is not sent
// again, with no member's token left to carry, and the caller is asked to try again.
TEST_F(APIManagerTest, AnActivationAfterTheMemberSignedOutSendsTheRequestNoMore) {
    becomeMember(42, "old-token");
    routeJSON("GET", "/feed/old-token/7", tokenError("err.045"));
    routeJSON("POST", "/accounts/activate/v1", Json{{"status", 1}});
    // Makes any other feed path succeed, so a wrong re-send would end in an answer to the caller
    // and an extra entry in the list below.
    service.route("GET", "/service/feed/*", CannedResponse::json(Json{{"status", 1}}));
    // Routed both before and after the wildcard, so the old path keeps its token error whether an
    // earlier or a later match takes precedence.
    routeJSON("GET", "/feed/old-token/7", tokenError("err.045"));
    auto o = std::make_shared<APIOutcome>();
    auto [s, f] = handlers(o);
    APIManager::apiRequest({.method = APIMethod::GET,
                            .urlPath = "/feed/old-token/7",
                            .session = LRVAccountManager::currentSession()},
                           s, f);
    // Signs the member out before the token error is handled. The activation is still posted once,
    // but no token remains to put in the path, so the feed request is not repeated.
    ASSERT_TRUE(LRVAccountManager::setLevelToROMForced());
    ASSERT_TRUE(runUntil([&] { return o->finished; }));
    ASSERT_TRUE(runUntilQuiet());
    ASSERT_TRUE(o->error);
    EXPECT_EQ(o->error->code, 0);
    EXPECT_EQ(o->calls, 1);
    EXPECT_EQ(requestsTo("/service/accounts/activate/v1").size(), 1u);
    std::vector<std::string> feeds;
    for (const auto& r : service.requests()) {
        if (foundation::text::hasPrefix(r.path, "/service/feed/"))
            feeds.push_back(r.path);
    }
    // Compares the complete list and not just a count, so a re-send under a damaged path, such as
    // one with its token missing, would be shown by name.
    EXPECT_EQ(feeds, (std::vector<std::string>{"/service/feed/old-token/7"}));
}

// The token server's renewal is kept for the member whose session asked for it, in that session
// or in a later one of theirs; for another member, or nobody, it is kept for no one.
TEST_F(APIManagerTest, ARenewedTokenIsKeptOnlyWhileTheSameMemberIsSignedIn) {
    const struct Case {
        const char* name;
        // Between the renewal's request and its answer.
        Meanwhile event;
        // What the caller got, the token kept, the token the completion request confirmed.
        std::string expected;
    } cases[] = {
        {"nothing happens", Meanwhile::Nothing, "renewed; token new-token; confirmed new-token"},
        {"the member's content is reset", Meanwhile::ContentReset,
         "renewed; token new-token; confirmed new-token"},
        {"the member signs out and in again", Meanwhile::SignOutAndIn,
         "renewed; token new-token; confirmed new-token"},
        {"another member signs in", Meanwhile::OtherMember,
         "try again; token other-token; confirmed nothing"},
        {"the member signs out", Meanwhile::SignOut, "try again; token none; confirmed nothing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startAsMemberWithARenewal();
        // The outer optional says whether the callback has come, the inner one whether it brought
        // an error. A plain optional error could not tell "not yet" from "renewed without error".
        std::optional<std::optional<foundation::Error>> result;
        // Asks the token server directly, so the change of member falls inside the renewal itself.
        // The session passed here is the one the client must compare with the account when the
        // answer arrives.
        IDServerManager::getNewAppTokenWithCompleteHandler(
            LRVAccountManager::currentSession(),
            [&](const std::optional<foundation::Error>& error) { result = error; });
        happen(c.event);
        ASSERT_TRUE(runUntil([&] { return result.has_value(); }));
        std::string seen = !*result               ? "renewed"
                           : (*result)->code == 0 ? "try again"
                                                  : (*result)->description();
        seen += "; token " + account().SNSToken().value_or("none");
        // The session of the moment carries what the account keeps.
        EXPECT_EQ(LRVAccountManager::currentSession()->token(), account().SNSToken());
        auto confirmed = requestsTo("/service/apptoken/complete/v1");
        // A token that was not kept must not be confirmed either, or the server would take a token
        // into use that nobody holds. The confirmed token is read from the request, since the
        // account shows only what was stored.
        seen += "; confirmed " + (confirmed.empty()
                                      ? std::string("nothing")
                                      : confirmed[0].formValue("appToken").value_or("no token"));
        // In the sign-out-and-in case the new token replaces "second-token", which shows that the
        // member's identity decides and not the token or the session in which the renewal was
        // asked for.
        EXPECT_EQ(seen, c.expected);
    }
}

// A request made for no member (a public route) is made in no session: a token error answered
// while a member is signed in keeps no renewed token for that member, re-activates the device
// without the member's token, and sends the request no more; the caller is asked to try again.
TEST_F(APIManagerTest, ARequestMadeForNoMemberRecoversNothingForTheMemberSignedIn) {
    const struct Case {
        const char* code;
        // What the caller got, the token the account keeps, the token the activation carried,
        // how often the request went out.
        std::string expected;
    } cases[] = {
        {"err.032", "try again; token old-token; activation none; sent 1"},
        {"err.045", "try again; token old-token; activation token ''; sent 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // Signs member 42 in and routes a working renewal, so a client that used the current
        // account instead of the request's own session would find all it needs to change that
        // member's token.
        startAsMemberWithARenewal();
        routeJSON("POST", "/accounts/activate/v1", Json{{"status", 1}});
        routeJSON("GET", "/trends/public", tokenError(c.code));
        auto o = std::make_shared<APIOutcome>();
        auto [s, f] = handlers(o);
        // No session is given, unlike in send. That is what marks the request as made for nobody,
        // even though a member is signed in at the time.
        APIManager::apiRequest({.method = APIMethod::GET, .urlPath = "/trends/public"}, s, f);
        ASSERT_TRUE(runUntil([&] { return o->finished; }));
        ASSERT_TRUE(runUntilQuiet());
        std::string seen = o->error && o->error->domain == "Lirvane" && o->error->code == 0
                               ? "try again"
                               : "not asked to try again";
        seen += "; token " + account().SNSToken().value_or("none");
        auto activation = requestsTo("/service/accounts/activate/v1");
        // Tells three cases apart: no activation at all, an activation without a token field, and
        // one whose field is there with nothing in it. The err.045 row expects the last.
        seen += "; activation " +
                (activation.empty()
                     ? std::string("none")
                     : "token '" + activation[0].formValue("token").value_or("absent") + "'");
        seen += "; sent " + std::to_string(requestsTo("/service/trends/public").size());
        EXPECT_EQ(seen, c.expected);
        EXPECT_EQ(o->calls, 1);
    }
}

TEST_F(APIManagerTest, ResentPhotoPostCarriesNoHeaderToken) {
    becomeMember(42, "old-token");
    // Accepts the post by its form token alone and ignores the header, so the re-send succeeds
    // without one and the header can be checked by itself.
    service.route("POST", "/service/posts/add", [](const RecordedRequest& r) {
        if (r.formValue("token") == "old-token")
            return CannedResponse::json(tokenError("err.032"));
        return CannedResponse::json(Json{{"status", 1}});
    });
    routeJSON("POST", "/apptoken/renew/v1", Json{{"status", 1}, {"newAppToken", "new-token"}});
    routeJSON("POST", "/apptoken/complete/v1", Json{{"status", 1}});
    auto o = std::make_shared<APIOutcome>();
    auto [s, f] = handlers(o);
    APIManager::apiRequest({.method = APIMethod::POST,
                            .kind = APIRequestKind::Multipart,
                            .urlPath = "/posts/add",
                            .headerToken = std::string("old-token"),
                            .params = Json{{"token", "old-token"}},
                            .multipartFormData =
                                [](net::MultipartFormData& form) {
                                    form.appendPartWithFileData("JPEG", "photo", "sorvenka.jpg",
                                                                "image/jpeg");
                                },
                            .session = LRVAccountManager::currentSession()},
                           s, f);
    ASSERT_TRUE(runUntil([&] { return o->finished; }));
    ASSERT_TRUE(o->json);
    auto sent = requestsTo("/service/posts/add");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].header("SNS_TOKEN"), "old-token");
    // The header is left out of the second try, not updated: it would still hold the refused
    // token. The renewed one travels in the form field alone.
    EXPECT_FALSE(sent[1].header("SNS_TOKEN"));
    EXPECT_EQ(sent[1].formValue("token"), "new-token");
    // The file has to be in the re-sent body as well; a re-send built from the parameters only
    // would post an entry without its picture.
    ASSERT_TRUE(sent[1].part("photo"));
}

TEST_F(APIManagerTest, ActivationPostsTheDeviceAndThenAsksToTryAgain) {
    becomeMember(42, "token");
    // Sets the version so that the number's form can be checked: "8.1" is sent as "iOS8.100000", a
    // decimal number written with six places.
    foundation::Config::shared().set("device.systemVersion", "8.1");
    routeJSON("GET", "/feed", tokenError("err.045"));
    routeJSON("POST", "/accounts/activate/v1", Json{{"status", 1}});
    APIOutcome o = send(APIMethod::GET, "/feed");
    ASSERT_TRUE(o.error);
    // An activation hands out no token, so there is nothing to swap into the request. It ends in
    // code 0 after the device has been posted, and the caller has to send again.
    EXPECT_EQ(o.error->code, 0);
    auto activation = requestsTo("/service/accounts/activate/v1");
    ASSERT_EQ(activation.size(), 1u);
    EXPECT_EQ(activation[0].formValue("uuid"), account().deviceUUID());
    EXPECT_EQ(activation[0].formValue("locale"), "ja");
    EXPECT_EQ(activation[0].formValue("os"), "iOS8.100000");
    EXPECT_EQ(activation[0].formValue("token"), "token");
    EXPECT_TRUE(activation[0].formValue("idsToken"));
    // The field is left out altogether when there is no value for it; it is not sent empty.
    EXPECT_FALSE(activation[0].formValue("deviceToken"));
}

TEST_F(APIManagerTest, TokenServerFailureReachesTheCaller) {
    becomeMember(42, "token");
    routeJSON("GET", "/feed", tokenError("err.037"));
    // The status reports success but the token is missing, so the recovery counts as failed. The
    // caller gets that answer, not the err.037 envelope that started it, and so learns why the
    // recovery failed.
    routeJSON("POST", "/apptoken/redistribution/v1", Json{{"status", 1}});
    APIOutcome o = send(APIMethod::GET, "/feed");
    ASSERT_TRUE(o.error);
    EXPECT_EQ(o.error->code, 400);
    EXPECT_EQ(o.error->userInfo(), (Json{{"status", 1}}));
}

// The renewals work but their confirmations fail with HTTP 500. The first four are still reported
// as renewed while the count goes from 1 to 4; the fifth is reported as an error and sets the
// count back to zero.
TEST_F(APIManagerTest, UnconfirmedRenewalsCountUpToFive) {
    becomeMember(42, "t0");
    int renewals = 0;
    // Each renewal gives a different token, t1, t2 and so on, so the final check can tell which of
    // them was kept.
    service.route("POST", "/service/apptoken/renew/v1", [&renewals](const RecordedRequest&) {
        ++renewals;
        LIRVANE_GCC12_STRING_BOUNDS_BEGIN
        return CannedResponse::json(
            Json{{"status", 1}, {"newAppToken", "t" + std::to_string(renewals)}});
        LIRVANE_GCC12_STRING_BOUNDS_END
    });
    service.route("POST", "/service/apptoken/complete/v1",
                  CannedResponse::text("down", "text/plain", 500));
    for (int i = 1; i <= 5; ++i) {
        std::optional<std::optional<foundation::Error>> result;
        IDServerManager::getNewAppTokenWithCompleteHandler(
            LRVAccountManager::currentSession(),
            [&](const std::optional<foundation::Error>& error) { result = error; });
        ASSERT_TRUE(runUntil([&] { return result.has_value(); }));
        if (i < 5) {
            EXPECT_FALSE(*result) << i;
            EXPECT_EQ(IDServerManager::renewalCount(), i);
        } else {
            EXPECT_TRUE(*result);
            EXPECT_EQ(IDServerManager::renewalCount(), 0);
        }
    }
    // The fifth token is stored although its renewal was reported as an error: the new token is
    // kept before the confirmation is known.
    EXPECT_EQ(account().SNSToken(), "t5");
}

// With no member signed in the request goes out with user identifier 0. Even when the server
// answers with a token it is not stored, and the caller gets the "try again" error.
TEST_F(APIManagerTest, DeviceOnlyTokenRequestSendsZeroAndEndsInTryAgain) {
    routeJSON("POST", "/apptoken/redistribution/v1", Json{{"status", 1}, {"token", "new-token"}});
    std::optional<std::optional<foundation::Error>> result;
    IDServerManager::getReDistributionTokenWithCompleteHandler(
        LRVAccountManager::currentSession(),
        [&](const std::optional<foundation::Error>& error) { result = error; });
    ASSERT_TRUE(runUntil([&] { return result.has_value(); }));
    ASSERT_TRUE(*result);
    EXPECT_EQ((*result)->code, 0);
    EXPECT_FALSE(account().SNSToken());
    auto sent = requestsTo("/service/apptoken/redistribution/v1");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].formValue("userIdentifier"), "0");
}

// A token handed out for a member who is no longer signed in is not the later member's.
TEST_F(APIManagerTest, ATokenAnsweredAfterAnotherMemberSignedInIsNotStored) {
    becomeMember(42, "token-42");
    routeJSON("POST", "/apptoken/redistribution/v1", Json{{"status", 1}, {"token", "new-token"}});
    std::optional<std::optional<foundation::Error>> result;
    IDServerManager::getReDistributionTokenWithCompleteHandler(
        LRVAccountManager::currentSession(),
        [&](const std::optional<foundation::Error>& error) { result = error; });
    // Another member takes over while the answer is on its way. There is no sign-out in between,
    // so the check has to compare the members and cannot wait to be told that the first one left.
    becomeMember(43, "token-43");
    ASSERT_TRUE(runUntil([&] { return result.has_value(); }));
    ASSERT_TRUE(*result);
    EXPECT_EQ((*result)->domain, "Lirvane");
    EXPECT_EQ((*result)->code, 0);
    EXPECT_EQ(account().SNSToken(), "token-43");
}

TEST_F(APIManagerTest, PathBuilders) {
    // The builder is a function, not a finished string, because it is run twice: once with no
    // member and once with one. It reads the current session on each run.
    struct Case {
        std::function<std::string()> build;
        const char* member;
        const char* readOnly;
    };
    // One identifier is a number and the other text, so the builders have to write both forms into
    // a path without quotes. The closures refer to these two, which must outlive the table.
    const Json user = 12, last = "99";
    // One rule covers all rows. With a member the token follows the version, as in "/v3/tok/12";
    // without one the version gains an "r" and the token's place disappears, as in "/v3r/12". The
    // two follow lists share a path and differ in the piece before the last identifier: 0 for
    // those followed, 1 for followers.
    const Case cases[] = {
        {[&] {
             return APIManager::pathForGetProfileWithIdentifier(LRVAccountManager::currentSession(),
                                                                user);
         },
         "/accounts/get/v3/tok/12", "/accounts/get/v3r/12"},
        {[&] {
             return APIManager::pathForGetUsersPostsWithUsersIdentifier(
                 LRVAccountManager::currentSession(), user, last);
         },
         "/timelines/getUserFeed/v2/tok/12/99", "/timelines/getUserFeed/v2r/12/99"},
        {[&] {
             return APIManager::pathForGetPopularAPIWithLastIdentifier(
                 LRVAccountManager::currentSession(), last);
         },
         "/trends/getPopularPosts/v2/tok/99", "/trends/getPopularPosts/v2r/99"},
        {[&] {
             return APIManager::pathForGetNewPostsAPIWithLastIdentifier(
                 LRVAccountManager::currentSession(), last);
         },
         "/trends/getNewPosts/v2/tok/99", "/trends/getNewPosts/v2r/99"},
        {[&] {
             return APIManager::pathForGetCelebritiesAPIWithLastIdentifier(
                 LRVAccountManager::currentSession(), last);
         },
         "/trends/getOfficialRanking/v2/tok/99", "/trends/getOfficialRanking/v2r/99"},
        {[&] {
             return APIManager::pathForGetCommentsAPIWithIdentifier(
                 LRVAccountManager::currentSession(), user, last);
         },
         "/comments/get/v2/tok/12/99", "/comments/get/v2r/12/99"},
        {[&] {
             return APIManager::pathForGetFollowUserListAPIWithIdentifier(
                 LRVAccountManager::currentSession(), user, last);
         },
         "/follows/getUsers/v1/tok/12/0/99", "/follows/getUsers/v1r/12/0/99"},
        {[&] {
             return APIManager::pathForGetFollowerUserListAPIWithIdentifier(
                 LRVAccountManager::currentSession(), user, last);
         },
         "/follows/getUsers/v1/tok/12/1/99", "/follows/getUsers/v1r/12/1/99"},
        {[&] {
             return APIManager::pathForGetLikedUserListAPIWithPostIdentifier(
                 LRVAccountManager::currentSession(), user, last);
         },
         "/likes/get/v1/tok/12/99", "/likes/get/v1r/12/99"},
        {[&] {
             return APIManager::pathForGetLikedCommentsUserListAPIWithCommentIdentifier(
                 LRVAccountManager::currentSession(), user, last);
         },
         "/likes/getCommentLikes/v1/tok/12/99", "/likes/getCommentLikes/v1r/12/99"},
    };
    // The read-only forms must be checked before the sign-in below, since the same closures give
    // the member forms from then on.
    for (const auto& c : cases)
        EXPECT_EQ(c.build(), c.readOnly);
    becomeMember(42, "tok");
    for (const auto& c : cases)
        EXPECT_EQ(c.build(), c.member);
}

TEST_F(APIManagerTest, ATokenErrorForEverEndsInTryAgainAfterThreeRecoveries) {
    becomeMember(42, "t0");
    // The wildcard refuses the feed under any token, so a renewal never helps and the client's own
    // limit is what ends the loop.
    service.route("GET", "/service/feed/*", CannedResponse::json(tokenError("err.032")));
    int renewals = 0;
    // A fresh token each time is needed here. If the token stayed the same, the client would stop
    // after the first recovery and the limit would not be reached.
    service.route("POST", "/service/apptoken/renew/v1", [&renewals](const RecordedRequest&) {
        ++renewals;
        LIRVANE_GCC12_STRING_BOUNDS_BEGIN
        return CannedResponse::json(
            Json{{"status", 1}, {"newAppToken", "t" + std::to_string(renewals)}});
        LIRVANE_GCC12_STRING_BOUNDS_END
    });
    routeJSON("POST", "/apptoken/complete/v1", Json{{"status", 1}});

    // The second round shows that the limit belongs to a request and not to the client: it starts
    // from the token the first round left and is allowed three renewals again.
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        service.clearRequests();
        // The path must hold the token kept at this moment, or there would be nothing to swap.
        // Round one sends t0, t1, t2 and t3; round two starts at t3 and ends at t6.
        APIOutcome o = send(APIMethod::GET, "/feed/" + *account().SNSToken());
        ASSERT_TRUE(o.error);
        EXPECT_EQ(o.error->domain, "Lirvane");
        EXPECT_EQ(o.error->code, 0);
        EXPECT_EQ(o.calls, 1);
        // The request, and one re-send after each of three renewals; each new request
        // has a budget of its own.
        EXPECT_EQ(requestsTo("/service/apptoken/renew/v1").size(), 3u);
        std::size_t sends = 0;
        for (const auto& r : service.requests())
            sends += foundation::text::hasPrefix(r.path, "/service/feed/") ? 1 : 0;
        // The fourth send is refused as well, but by then the three recoveries are used up, so it
        // leads to the "try again" error and not to another renewal.
        EXPECT_EQ(sends, 4u);
    }
}

// Here the recovery request is itself answered with an error that asks for recovery. Without a
// limit shared along the chain, each recovery would start the next one and the caller would never
// hear back.
TEST_F(APIManagerTest, RecoveryRequestsThatNeedRecoveringAreBoundedToo) {
    struct Case {
        const char* code;
        const char* recoveryPath;
    } cases[] = {
        {"err.032", "/apptoken/renew/v1"},
        {"err.037", "/apptoken/redistribution/v1"},
        {"err.045", "/accounts/activate/v1"},
    };
    becomeMember(42, "token");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        service.clearRequests();
        routeJSON("GET", "/feed", tokenError(c.code));
        // Every recovery request is answered with the same token error.
        routeJSON("POST", c.recoveryPath, tokenError(c.code));
        APIOutcome o = send(APIMethod::GET, "/feed");
        ASSERT_TRUE(o.error);
        EXPECT_EQ(o.error->code, 0);
        EXPECT_EQ(o.calls, 1);
        EXPECT_EQ(requestsTo(std::string("/service") + c.recoveryPath).size(), 3u);
        // No recovery succeeded, so no new token ever came and the feed request went out just the
        // first time; the three further requests are all recovery requests.
        EXPECT_EQ(requestsTo("/service/feed").size(), 1u);
    }
}

TEST_F(APIManagerTest, AnAnswerNestedTooDeeplyIsAnErrorNotACrash) {
    // 10,000 levels in 60 KB, with a status that would copy the answer into the error.
    std::string deep = R"({"status":0,"error":)";
    for (int i = 0; i < 10000; ++i)
        deep += "{\"a\":";
    // Closes the 10,000 inner objects and the outer one, hence 10,001 braces. The text is
    // well-formed JSON, so its depth is the only reason to refuse it.
    deep += "1" + std::string(10001, '}');
    service.route("GET", "/service/feed", CannedResponse::text(deep, "application/json"));
    APIOutcome o = send(APIMethod::GET, "/feed");
    ASSERT_TRUE(o.error);
    // The answer is refused while it is being parsed, as unreadable JSON, so its status of 0 is
    // not acted on and the usual "Lirvane" error with a copy of the answer is not made. The HTTP
    // status is still recorded beside it.
    EXPECT_EQ(o.error->domain, foundation::kCocoaErrorDomain);
    EXPECT_EQ(o.error->code, 3840);
    EXPECT_EQ(foundation::json::string(o.error->userInfo(), "HTTPStatusCode"), "200");
}

}  // namespace

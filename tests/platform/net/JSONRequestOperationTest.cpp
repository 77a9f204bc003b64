#include <thread>

#include "platform/foundation/RunLoop.h"

#include <gtest/gtest.h>

#include "NetTestSupport.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Dispatch.h"
#include "platform/net/HTTPClient.h"
#include "platform/net/ImageRequestOperation.h"
#include "platform/net/JSONRequestOperation.h"
#include "platform/net/NetworkActivityIndicator.h"
#include "platform/net/Reachability.h"

using foundation::kURLErrorDomain;
using testsupport::CannedResponse;

namespace nettest {
namespace {

// An empty subclass is enough: gtest builds a new instance for each test, so routes and request
// counts do not carry over from one test to the next.
class JSONRequestOperationTest : public NetFixture {};

// Status and type both have to pass. 299 is accepted while 300 is refused, and the type is matched
// without regard to case or to a parameter such as `; charset=utf-8`.
TEST_F(JSONRequestOperationTest, SucceedsOnlyFor2xxWithAJSONContentType) {
    struct Case {
        int status;
        std::string contentType;
        bool succeeds;
        // Read only when `succeeds` is false; the 0 in the other rows is filler.
        long errorCode;
    };
    const Case cases[] = {
        {200, "application/json", true, 0},
        {201, "application/json; charset=utf-8", true, 0},
        {299, "text/json", true, 0},
        {200, "text/javascript", true, 0},
        {200, "TEXT/JSON", true, 0},
        {200, "text/html", false, foundation::kURLErrorCannotDecodeContentData},
        {200, "text/plain", false, foundation::kURLErrorCannotDecodeContentData},
        {200, "", false, foundation::kURLErrorCannotDecodeContentData},
        {302, "application/json", false, foundation::kURLErrorBadServerResponse},
        {300, "application/json", false, foundation::kURLErrorBadServerResponse},
        {404, "application/json", false, foundation::kURLErrorBadServerResponse},
        {500, "application/json", false, foundation::kURLErrorBadServerResponse},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.status) + " " + c.contentType);
        // The same valid JSON goes out in every row, `text/html` included, so only the status or
        // the header can make a row fail.
        auto response = CannedResponse::text(R"({"status":"1","n":2})", c.contentType, c.status);
        // Each row registers `/answer` again, so the loop relies on the later route replacing the
        // earlier one.
        service.route("GET", "/answer", response);
        auto outcome = runJSON(get("/answer"));
        EXPECT_EQ(outcome.succeeded, c.succeeds);
        EXPECT_EQ(outcome.status, c.status);
        // The body is parsed on both paths.
        EXPECT_EQ(foundation::json::string(outcome.json, "status"), "1");
        if (!c.succeeds) {
            // ASSERT leaves the test when there is no error, so the empty optional is not
            // dereferenced below.
            ASSERT_TRUE(outcome.error);
            EXPECT_EQ(outcome.error->domain, kURLErrorDomain);
            EXPECT_EQ(outcome.error->code, c.errorCode);
        }
    }
}

// The body is two spaces and a newline, not zero bytes: whitespace alone counts as empty and
// reaches the success handler as null instead of ending in a parse error.
TEST_F(JSONRequestOperationTest, AnEmptyBodyIsASuccessWithNull) {
    service.route("GET", "/empty", CannedResponse::text("  \n", "application/json"));
    auto outcome = runJSON(get("/empty"));
    EXPECT_TRUE(outcome.succeeded);
    EXPECT_TRUE(outcome.json.is_null());
}

// The root need not be an object: `[1,2]` arrives as a two-element array and a bare `1` as a
// number.
TEST_F(JSONRequestOperationTest, TopLevelScalarsAndArraysParse) {
    service.route("GET", "/array", CannedResponse::text("[1,2]", "application/json"));
    service.route("GET", "/scalar", CannedResponse::text("1", "application/json"));
    EXPECT_EQ(runJSON(get("/array")).json, Json::array({1, 2}));
    EXPECT_EQ(runJSON(get("/scalar")).json, Json(1));
}

// A 404 goes to the failure handler, whose last argument still carries the parsed body, so a
// caller can read the server's own error code from it.
TEST_F(JSONRequestOperationTest, AFailureStatusKeepsTheJSONBody) {
    service.route("GET", "/missing", CannedResponse::json({{"error", {{"code", "err.002"}}}}, 404));
    auto outcome = runJSON(get("/missing"));
    EXPECT_FALSE(outcome.succeeded);
    EXPECT_EQ(outcome.status, 404);
    EXPECT_EQ(foundation::json::string(*foundation::json::get(outcome.json, "error"), "code"),
              "err.002");
}

// Failures from different layers all arrive through the failure handler with a description.
// `status` keeps what the server sent, so even a transfer that breaks off midway reports 200.
TEST_F(JSONRequestOperationTest, BadInputEndsInAClearError) {
    struct Case {
        const char* name;
        CannedResponse response;
        std::string domain;
        long code;
        long status;
    };
    // Complete, this would be 4002 bytes of valid JSON. Cut off after 1000, it has to fail as a
    // transfer, with -1005 in the URL domain, and not as a parse error with 3840.
    CannedResponse truncatedTransfer =
        CannedResponse::text(std::string(4000, ' ') + "{}", "application/json");
    truncatedTransfer.truncateAfter = 1000;
    CannedResponse huge;
    // 3145728 bytes, three times the limit set before the loop.
    huge.bodySize = 3 * 1024 * 1024;
    // The `HTML error page` row has a bad status and a wrong type at once; its expected code shows
    // that the status is reported first. `truncated JSON` passes both checks, so there the
    // parser's error comes through, in another domain.
    const Case cases[] = {
        {"HTML", CannedResponse::text("<html><body>Oops</body></html>", "text/html", 200),
         kURLErrorDomain, foundation::kURLErrorCannotDecodeContentData, 200},
        {"HTML error page", CannedResponse::text("<html>Server error</html>", "text/html", 500),
         kURLErrorDomain, foundation::kURLErrorBadServerResponse, 500},
        {"truncated JSON",
         CannedResponse::text(R"({"status":"1","posts":[{"id":1},)", "application/json"),
         foundation::kCocoaErrorDomain, 3840, 200},
        {"wrong content type", CannedResponse::text(R"({"status":"1"})", "image/png"),
         kURLErrorDomain, foundation::kURLErrorCannotDecodeContentData, 200},
        {"truncated transfer", truncatedTransfer, kURLErrorDomain, -1005, 200},
        {"huge body", huge, kURLErrorDomain, -1103, 200},
    };
    // Has to be in place before the `huge body` row runs. The other rows stay far below it, the
    // longest being 4002 bytes.
    foundation::Config::shared().set("net.maximumResponseBytes", 1024 * 1024);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        service.route("GET", "/bad", c.response);
        auto outcome = runJSON(get("/bad"));
        EXPECT_FALSE(outcome.succeeded);
        ASSERT_TRUE(outcome.error);
        EXPECT_EQ(outcome.error->domain, c.domain);
        EXPECT_EQ(outcome.error->code, c.code);
        EXPECT_EQ(outcome.status, c.status);
        EXPECT_FALSE(outcome.error->localizedDescription().empty());
    }
}

TEST_F(JSONRequestOperationTest, AServerThatSaysNothingIsAnError) {
    // The code expected below is the one for a broken transfer, not for a time-out, so the
    // connection has to end before the 5 seconds are up.
    auto outcome = runJSON(net::URLRequest(service.silentURL(), 5.0));
    EXPECT_FALSE(outcome.succeeded);
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->domain, kURLErrorDomain);
    EXPECT_EQ(outcome.error->code, -1005);
    // `startJSON` stores 0 when the failure handler is given no response object.
    EXPECT_EQ(outcome.status, 0);
}

TEST_F(JSONRequestOperationTest, NoServerAtAllCannotConnect) {
    // With the network reported as reachable, a connection that fails is put down to the host. The
    // next test sets the flags to 0 and expects the offline error for the same kind of address.
    foundation::Config::shared().set("network.reachabilityFlags",
                                     int(net::kReachabilityFlagsReachable));
    // The stand-in's port, after the stand-in has gone.
    std::string url;
    {
        testsupport::StandInService gone;
        url = gone.url("/x");
    }
    auto outcome = runJSON(net::URLRequest(url, 5.0));
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->code, foundation::kURLErrorCannotConnectToHost);
}

TEST_F(JSONRequestOperationTest, AnUnreachableHostWithoutANetworkIsOffline) {
    // Declared outside the block so that the address outlives the service that handed it out.
    std::string url;
    {
        testsupport::StandInService gone;
        url = gone.url("/x");
    }
    foundation::Config::shared().set("network.reachabilityFlags", 0);
    auto outcome = runJSON(net::URLRequest(url, 5.0));
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->domain, kURLErrorDomain);
    EXPECT_EQ(outcome.error->code, foundation::kURLErrorNotConnectedToInternet);
}

TEST_F(JSONRequestOperationTest, ASlowServerHitsTheTimeOut) {
    CannedResponse slow = CannedResponse::json({{"status", 1}});
    // The answer is 60 seconds away and the request allows 0.2, so the time-out has to end it long
    // before the service would.
    slow.delaySeconds = 60;
    service.route("GET", "/slow", slow);
    auto outcome = runJSON(get("/slow", 0.2));
    EXPECT_FALSE(outcome.succeeded);
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->domain, kURLErrorDomain);
    EXPECT_EQ(outcome.error->code, foundation::kURLErrorTimedOut);
}

TEST_F(JSONRequestOperationTest, ABodyThatStopsFlowingHitsTheTimeOut) {
    CannedResponse stalled = CannedResponse::text(std::string(10000, ' '), "application/json");
    // Only 100 of the 10000 bytes arrive before the flow stops, so the time-out has to cover
    // silence in the middle of a body as well as the wait for an answer.
    stalled.stallAfter = 100;
    service.route("GET", "/stalled", stalled);
    auto outcome = runJSON(get("/stalled", 0.2));
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->code, foundation::kURLErrorTimedOut);
}

TEST_F(JSONRequestOperationTest, ABodyThatKeepsDrippingHitsTheDeadline) {
    // A byte every 50 ms never leaves the connection silent for the 1 s time-out.
    CannedResponse dripping = CannedResponse::text(std::string(60, ' ') + "{}", "application/json");
    dripping.chunkSize = 1;
    dripping.dripSeconds = 0.05;
    service.route("GET", "/drip", dripping);
    // The whole body would take about 3.1 s (62 bytes, one every 0.05 s), so this limit on the
    // total time cuts in midway. It is reported with the same code as a silent connection.
    foundation::Config::shared().set("net.deadline.json", 0.5);
    auto outcome = runJSON(get("/drip", 1.0));
    EXPECT_FALSE(outcome.succeeded);
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->domain, kURLErrorDomain);
    EXPECT_EQ(outcome.error->code, foundation::kURLErrorTimedOut);
}

// No operation is started here, so the address is not contacted. The order of precedence is: a
// value set on the operation, then the `Config` entry for its kind, then the built-in default.
TEST_F(JSONRequestOperationTest, EachKindOfRequestHasItsOwnDeadline) {
    net::URLRequest request("http://127.0.0.1:1/");
    auto json = std::make_shared<net::JSONRequestOperation>(request);
    auto image = std::make_shared<net::ImageRequestOperation>(request);
    auto page = net::HTTPRequestOperation::make(request);
    auto file = net::HTTPRequestOperation::make(request);
    // The output path is all that sets `file` apart from `page`: it turns the kind from `data`
    // into `download`, and the default from 120 to 300 seconds.
    file->setOutputFilePath("/tmp/unused");
    struct Case {
        std::shared_ptr<net::HTTPRequestOperation> op;
        const char* kind;
        double byDefault;
    };
    const Case cases[] = {
        {json, "json", 120}, {image, "image", 60}, {page, "data", 120}, {file, "download", 300}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(c.op->requestKind(), c.kind);
        EXPECT_EQ(c.op->deadlineInterval(), c.byDefault);
        // The operation already exists at this point, so reading back 7 shows that the setting is
        // looked up on each call and not stored at construction.
        foundation::Config::shared().set(std::string("net.deadline.") + c.kind, 7);
        EXPECT_EQ(c.op->deadlineInterval(), 7);
        foundation::Config::shared().set(std::string("net.deadline.") + c.kind, 0);
        EXPECT_EQ(c.op->deadlineInterval(), 0);  // none
        // The entry in `Config` is still 0, so the operation's own value has to win over it.
        c.op->setDeadlineInterval(3);
        EXPECT_EQ(c.op->deadlineInterval(), 3);
        // Values are capped at 30 days, which is 2592000 seconds.
        c.op->setDeadlineInterval(1e300);
        EXPECT_EQ(c.op->deadlineInterval(), 30.0 * 24 * 3600);
    }
}

TEST_F(JSONRequestOperationTest, HandlersRunOnTheMainThread) {
    service.route("GET", "/ok", CannedResponse::json({{"a", 1}}));
    service.route("GET", "/bad", CannedResponse::json({{"a", 1}}, 500));
    int onMain = 0;
    int calls = 0;
    for (const char* path : {"/ok", "/bad"}) {
        auto op = net::JSONRequestOperation::JSONRequestOperationWithRequest(
            get(path),
            [&](const net::URLRequest&, const net::HTTPURLResponse&, const Json&) {
                ++calls;
                // Adds 1 for a call on the main thread and 0 otherwise, so the total equals
                // `calls` only if both handlers ran there.
                onMain += foundation::dispatch::isMainThread();
            },
            [&](const net::URLRequest&, const net::HTTPURLResponse*, const foundation::Error&,
                const Json&) {
                ++calls;
                onMain += foundation::dispatch::isMainThread();
            });
        // The local pointer goes away at the end of this round, so the wait below depends on the
        // started operation staying alive without it.
        op->start();
    }
    ASSERT_TRUE(runUntil([&] { return calls == 2; }));
    EXPECT_EQ(onMain, 2);
}

TEST_F(JSONRequestOperationTest, ACancelledOperationCallsNoHandler) {
    CannedResponse slow = CannedResponse::json({{"status", 1}});
    slow.delaySeconds = 60;
    service.route("GET", "/slow", slow);
    auto outcome = std::make_shared<Outcome>();
    auto op = startJSON(get("/slow"), outcome);
    // Once the service has counted the request, the cancel hits a transfer in flight and not one
    // still to be sent.
    ASSERT_TRUE(runUntil([&] { return service.requestCount() == 1; }));
    op->cancel();
    ASSERT_TRUE(runUntil([&] { return op->isFinished(); }));
    // The worker pool is drained before the main queue because work there may still post to the
    // main queue; the other way round, a late handler could be missed and `finished` would be
    // false only because the check came too early.
    foundation::dispatch::waitForGlobalIdle();
    foundation::RunLoop::main().runPending();
    EXPECT_FALSE(outcome->finished);
    // The operation itself keeps the cancelled error even though no handler hears of it.
    ASSERT_TRUE(op->error());
    EXPECT_EQ(op->error()->code, foundation::kURLErrorCancelled);
}

TEST_F(JSONRequestOperationTest, ACancelAfterTheAnswerArrivedStillSilencesTheHandlers) {
    service.route("GET", "/ok", CannedResponse::json({{"status", 1}}));
    auto outcome = std::make_shared<Outcome>();
    auto op = startJSON(get("/ok"), outcome);
    // This blocks the main thread, so the queued handler cannot run before the cancel. Waiting
    // with `runUntil` would pump the loop and let it through.
    op->waitUntilFinished();  // the answer is on its way to the main queue
    op->cancel();
    foundation::RunLoop::main().runPending();
    EXPECT_FALSE(outcome->finished);
}

// Cancelling is silent unless `setCallsFailureOnCancel(true)` was called; then the failure handler
// runs exactly once, whether the operation was under way or had not begun.
TEST_F(JSONRequestOperationTest, CancelCanReportTheCancelledError) {
    struct Case {
        const char* name;
        bool startFirst;
    };
    for (const auto& c : {Case{"running", true}, Case{"not yet started", false}}) {
        SCOPED_TRACE(c.name);
        CannedResponse slow = CannedResponse::json({{"status", 1}});
        slow.delaySeconds = 60;
        service.route("GET", "/slow", slow);
        std::optional<foundation::Error> error;
        int calls = 0;
        auto op = net::HTTPRequestOperation::make(get("/slow"));
        op->setCallsFailureOnCancel(true);
        op->setCompletionBlockWithSuccess(
            [&](net::HTTPRequestOperation&) { ++calls; },
            [&](net::HTTPRequestOperation&, const foundation::Error& e) {
                ++calls;
                error = e;
            });
        foundation::OperationQueue queue;
        if (c.startFirst) {
            op->start();
            std::size_t before = service.requestCount();
            ASSERT_TRUE(runUntil([&] { return service.requestCount() > before; }));
            op->cancel();
        } else {
            // Cancelled before it is queued: the queue still has to take the operation to its end,
            // or the failure handler would not be called.
            op->cancel();
            queue.addOperation(op);
        }
        ASSERT_TRUE(runUntil([&] { return calls > 0; }));
        // One more round of the main queue, so that a second call waiting there would show in the
        // count.
        foundation::RunLoop::main().runPending();
        EXPECT_EQ(calls, 1);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->domain, kURLErrorDomain);
        EXPECT_EQ(error->code, foundation::kURLErrorCancelled);
    }
}

TEST_F(JSONRequestOperationTest, WaitingForAnOperationOnTheMainThreadDoesNotBlockItsAnswer) {
    // A caller may block the main thread until a short probe has finished; the handler
    // follows once the main queue is free again.
    service.route("GET", "/probe", CannedResponse::text("ok", "text/plain"));
    bool answered = false;
    auto op = net::HTTPRequestOperation::make(get("/probe"));
    // There is no failure handler, so a failed probe would leave `answered` false and trip the
    // last check.
    op->setCompletionBlockWithSuccess([&](net::HTTPRequestOperation&) { answered = true; },
                                      nullptr);
    op->start();
    op->waitUntilFinished();
    // The operation has finished, but its handler sits in the main queue, which could not run
    // while this thread was waiting.
    EXPECT_FALSE(answered);
    foundation::RunLoop::main().runPending();
    EXPECT_TRUE(answered);
}

TEST_F(JSONRequestOperationTest, ManyRequestsInFlightAllAnswer) {
    // The reply echoes the query, so request 7 gets `{"n":"7"}` and a mixed-up answer lands in the
    // wrong slot.
    service.route("GET", "/n", [](const testsupport::RecordedRequest& r) {
        return CannedResponse::json({{"n", r.queryValue("n").value_or("")}});
    });
    auto client = net::HTTPClient::clientWithBaseURL(service.baseURL());
    std::vector<std::string> answers(40);
    int done = 0;
    for (int i = 0; i < 40; ++i) {
        auto request = client->requestWithMethod("GET", "/n", {{"n", i}});
        // The success handler captures `i` by value to pick its own slot; by reference it would
        // read a loop variable that is gone when the answer comes.
        auto op = net::JSONRequestOperation::JSONRequestOperationWithRequest(
            request,
            [&, i](const net::URLRequest&, const net::HTTPURLResponse&, const Json& json) {
                answers[i] = foundation::json::string(json, "n");
                ++done;
            },
            [&](const net::URLRequest&, const net::HTTPURLResponse*, const foundation::Error&,
                const Json&) { ++done; });
        client->enqueueHTTPRequestOperation(op);
    }
    // Failures count as done too, so a lost answer shows as an empty string in the comparison
    // below and not as a wait that runs out.
    ASSERT_TRUE(runUntil([&] { return done == 40; }));
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(answers[i], std::to_string(i));
}

TEST_F(JSONRequestOperationTest, TheCountingIndicatorShowsWhileRequestsRun) {
    auto& indicator = net::NetworkActivityIndicator::shared();
    indicator.setEnabled(true);
    CannedResponse slow = CannedResponse::json({{"status", 1}});
    slow.delaySeconds = 60;
    service.route("GET", "/slow", slow);
    service.route("GET", "/ok", CannedResponse::json({{"status", 1}}));
    auto slowOutcome = std::make_shared<Outcome>();
    auto fastOutcome = std::make_shared<Outcome>();
    auto slowOp = startJSON(get("/slow"), slowOutcome);
    auto fastOp = startJSON(get("/ok"), fastOutcome);
    // Checked straight after the two starts, without a wait: the indicator has to show by the time
    // `start` returns.
    EXPECT_TRUE(indicator.isNetworkActivityIndicatorVisible());
    ASSERT_TRUE(runUntil([&] { return fastOutcome->finished; }));
    // The fast request must be off the count once its handler has run; the slow one, held back for
    // 60 seconds, is the 1 that remains.
    EXPECT_EQ(indicator.activityCount(), 1);
    EXPECT_TRUE(indicator.isNetworkActivityIndicatorVisible());
    slowOp->cancel();
    ASSERT_TRUE(runUntil([&] { return slowOp->isFinished(); }));
    // A cancelled operation gives its count back as well, although its handlers stay silent.
    EXPECT_EQ(indicator.activityCount(), 0);
    EXPECT_FALSE(indicator.isNetworkActivityIndicatorVisible());
}

TEST_F(JSONRequestOperationTest, TheIndicatorCanBeShownAndHiddenDirectly) {
    auto& indicator = net::NetworkActivityIndicator::shared();
    // The indicator is a shared instance, so this holds only if no activity is left over from an
    // earlier test.
    EXPECT_FALSE(indicator.isNetworkActivityIndicatorVisible());
    indicator.setNetworkActivityIndicatorVisible(true);
    EXPECT_TRUE(indicator.isNetworkActivityIndicatorVisible());
    indicator.setNetworkActivityIndicatorVisible(false);
    EXPECT_FALSE(indicator.isNetworkActivityIndicatorVisible());
}

}  // namespace
}  // namespace nettest

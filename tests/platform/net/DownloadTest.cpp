#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "NetTestSupport.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "support/Fixtures.h"

using testsupport::CannedResponse;

namespace nettest {
namespace {

using testsupport::readFile;

struct Progress {
    std::size_t calls = 0;
    std::int64_t bytesReadSum = 0;
    std::int64_t lastTotal = 0;
    std::int64_t lastExpected = 0;
};

class DownloadTest : public NetFixture {
  protected:
    std::filesystem::path destination() const {
        return foundation::Sandbox::tmp() / "download.bin";
    }

    struct Result {
        bool finished = false;
        bool succeeded = false;
        std::optional<foundation::Error> error;
    };

    std::shared_ptr<net::HTTPRequestOperation> download(const std::string& url,
                                                        std::shared_ptr<Result> result,
                                                        std::shared_ptr<Progress> progress) {
        // The time-out only ends a hang: a transfer held on purpose waits for the test.
        auto op =
            net::HTTPRequestOperation::make(net::URLRequest(url, testsupport::guardSeconds()));
        op->setOutputFilePath(destination());
        op->setCompletionBlockWithSuccess(
            [result](net::HTTPRequestOperation&) {
                result->finished = true;
                result->succeeded = true;
            },
            [result](net::HTTPRequestOperation&, const foundation::Error& error) {
                result->finished = true;
                result->error = error;
            });
        op->setDownloadProgressBlock(
            [progress](std::size_t bytesRead, std::int64_t total, std::int64_t expected) {
                ++progress->calls;
                progress->bytesReadSum += static_cast<std::int64_t>(bytesRead);
                progress->lastTotal = total;
                progress->lastExpected = expected;
            });
        op->start();
        return op;
    }
};

TEST_F(DownloadTest, TheBodyIsStreamedIntoTheFileWithProgress) {
    struct Case {
        const char* name;
        bool unknownLength;
        std::int64_t expected;
    };
    for (const auto& c : {Case{"known length", false, 300000}, Case{"unknown length", true, -1}}) {
        SCOPED_TRACE(c.name);
        CannedResponse big;
        big.contentType = "application/octet-stream";
        big.bodySize = 300000;
        big.chunkSize = 4096;
        big.unknownLength = c.unknownLength;
        service.route("GET", "/file", big);
        {
            std::ofstream old(destination());
            old << std::string(500000, 'o');  // a longer earlier file is replaced, not appended to
        }
        auto result = std::make_shared<Result>();
        auto progress = std::make_shared<Progress>();
        auto op = download(service.url("/file"), result, progress);
        ASSERT_TRUE(runUntil([&] { return result->finished; }));
        EXPECT_TRUE(result->succeeded);
        EXPECT_EQ(readFile(destination()), std::string(300000, 'x'));
        EXPECT_TRUE(op->responseData().empty());
        EXPECT_GE(progress->calls, 1u);
        EXPECT_EQ(progress->bytesReadSum, 300000);
        EXPECT_EQ(progress->lastTotal, 300000);
        EXPECT_EQ(progress->lastExpected, c.expected);
    }
}

TEST_F(DownloadTest, CancelStopsTheTransferAndRemovesThePartialFile) {
    CannedResponse stalled;
    stalled.contentType = "application/octet-stream";
    stalled.bodySize = 100000;
    stalled.stallAfter = 5000;
    service.route("GET", "/stall", stalled);
    auto result = std::make_shared<Result>();
    auto progress = std::make_shared<Progress>();
    auto op = download(service.url("/stall"), result, progress);
    ASSERT_TRUE(runUntil([&] { return progress->lastTotal >= 5000; }));
    EXPECT_TRUE(std::filesystem::exists(destination()));
    op->cancel();
    ASSERT_TRUE(runUntil([&] { return op->isFinished(); }));
    foundation::dispatch::waitForGlobalIdle();
    foundation::RunLoop::main().runPending();
    EXPECT_FALSE(result->finished);
    EXPECT_FALSE(std::filesystem::exists(destination()));
}

TEST_F(DownloadTest, AFailedTransferLeavesNoFile) {
    CannedResponse truncated;
    truncated.contentType = "application/octet-stream";
    truncated.bodySize = 100000;
    truncated.truncateAfter = 2000;
    service.route("GET", "/cut", truncated);
    auto result = std::make_shared<Result>();
    auto op = download(service.url("/cut"), result, std::make_shared<Progress>());
    ASSERT_TRUE(runUntil([&] { return result->finished; }));
    ASSERT_TRUE(result->error);
    EXPECT_EQ(result->error->code, -1005);
    EXPECT_FALSE(std::filesystem::exists(destination()));
}

TEST_F(DownloadTest, AnErrorStatusFailsTheDownload) {
    service.route("GET", "/missing", CannedResponse::text("not here", "text/plain", 404));
    auto result = std::make_shared<Result>();
    auto op = download(service.url("/missing"), result, std::make_shared<Progress>());
    ASSERT_TRUE(runUntil([&] { return result->finished; }));
    ASSERT_TRUE(result->error);
    EXPECT_EQ(result->error->code, foundation::kURLErrorBadServerResponse);
    EXPECT_EQ(op->response()->statusCode(), 404);
}

TEST_F(DownloadTest, AnUnwritableDestinationIsAnError) {
    service.route("GET", "/file", CannedResponse::text("abc", "text/plain"));
    auto op = net::HTTPRequestOperation::make(net::URLRequest(service.url("/file"), 5.0));
    op->setOutputFilePath(foundation::Sandbox::tmp() / "no" / "such" / "folder" / "file");
    std::optional<foundation::Error> error;
    op->setCompletionBlockWithSuccess(
        nullptr, [&](net::HTTPRequestOperation&, const foundation::Error& e) { error = e; });
    op->start();
    ASSERT_TRUE(runUntil([&] { return error.has_value(); }));
    EXPECT_EQ(error->domain, foundation::kURLErrorDomain);
    EXPECT_EQ(error->code, -3000);
}

TEST_F(DownloadTest, DataURLsAreReadLocally) {
    auto result = std::make_shared<Result>();
    auto op = download("data:image/png;base64,iVBORw0KGgo=", result, std::make_shared<Progress>());
    ASSERT_TRUE(runUntil([&] { return result->finished; }));
    EXPECT_TRUE(result->succeeded);
    EXPECT_EQ(readFile(destination()), "\x89PNG\r\n\x1a\n");
    EXPECT_EQ(op->response()->MIMEType(), "image/png");
    EXPECT_EQ(service.requestCount(), 0u);

    auto bad = std::make_shared<Result>();
    auto badOp = download("data:image/png;base64,###", bad, std::make_shared<Progress>());
    ASSERT_TRUE(runUntil([&] { return bad->finished; }));
    ASSERT_TRUE(bad->error);
    EXPECT_EQ(bad->error->code, foundation::kURLErrorBadURL);
}

TEST_F(DownloadTest, DataURLsServeJSONRequestsToo) {
    auto outcome = runJSON(net::URLRequest("data:application/json,%7B%22a%22%3A1%7D"));
    EXPECT_TRUE(outcome.succeeded);
    EXPECT_EQ(outcome.json, Json({{"a", 1}}));
}

TEST_F(DownloadTest, ADownloadLargerThanTheCapFailsWhileStreaming) {
    foundation::Config::shared().set("net.maximumDownloadBytes", 100000);
    struct Case {
        const char* name;
        std::size_t size;
        bool unknownLength;
        bool succeeds;
    };
    const Case cases[] = {
        {"announced too large", 300000, false, false},
        {"found too large while streaming", 300000, true, false},
        {"exactly the cap", 100000, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CannedResponse big;
        big.contentType = "application/octet-stream";
        big.bodySize = c.size;
        big.chunkSize = 4096;
        big.unknownLength = c.unknownLength;
        service.route("GET", "/big.bin", big);
        auto result = std::make_shared<Result>();
        auto op = download(service.url("/big.bin"), result, std::make_shared<Progress>());
        ASSERT_TRUE(runUntil([&] { return result->finished; }));
        EXPECT_EQ(result->succeeded, c.succeeds);
        if (c.succeeds) {
            EXPECT_EQ(std::filesystem::file_size(destination()), c.size);
        } else {
            ASSERT_TRUE(result->error);
            EXPECT_EQ(result->error->code, -1103);
            EXPECT_FALSE(std::filesystem::exists(destination()));
        }
    }
}

}  // namespace
}  // namespace nettest

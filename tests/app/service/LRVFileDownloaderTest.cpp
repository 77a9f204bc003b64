#include <gtest/gtest.h>

#include "app/service/LRVFileDownloader.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Sandbox.h"
#include "platform/security/Base64.h"
#include "support/StandInService.h"
#include "support/TestFixture.h"

namespace {

using testsupport::CannedResponse;
using testsupport::RecordedRequest;

// Collects what the callbacks report. Either ending sets done, so waiting on it cannot hang on an
// unexpected outcome, and the endings are counted so that a double report would show as 2.
// Progress pairs are bytes received and bytes expected.
struct Result {
    bool done = false;
    int completions = 0;
    int failures = 0;
    std::optional<foundation::Error> error;
    std::vector<std::pair<std::int64_t, std::int64_t>> progress;
};

class LRVFileDownloaderTest : public testsupport::Fixture {
  protected:
    testsupport::StandInService service;

    std::filesystem::path destination(const std::string& name = "users/1/icon.jpg") {
        return foundation::Sandbox::applicationSupport() / name;
    }

    // Returns a configured downloader without starting it, so a test can still change the URL,
    // parameters or callbacks before calling downloadFile().
    std::shared_ptr<LRVFileDownloader> downloader(const std::string& url,
                                                  const std::filesystem::path& to,
                                                  std::shared_ptr<Result> result) {
        auto d = LRVFileDownloader::make();
        d->setDownloadURL(foundation::URL::parse(url));
        d->setDestinationFileURL(foundation::URL::fileURL(to.string()));
        d->setHTTPMethod("GET");
        // The callbacks hold the Result by shared pointer, so one that arrives late still has a
        // valid object to write to.
        d->setCompletion([result](const foundation::URL&, const foundation::URL&) {
            ++result->completions;
            result->done = true;
        });
        d->setFailure([result](const foundation::Error& error) {
            ++result->failures;
            result->error = error;
            result->done = true;
        });
        d->setProgress([result](std::int64_t received, std::int64_t expected) {
            result->progress.emplace_back(received, expected);
        });
        return d;
    }

    std::string contents(const std::filesystem::path& path) {
        auto bytes = foundation::FileManager::contentsAtPath(path);
        return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("<none>");
    }

    // A folder that cannot be listed, for example because it was never created, counts as empty
    // too.
    bool temporaryFolderEmpty() {
        auto entries =
            foundation::FileManager::contentsOfDirectoryAtPath(foundation::Sandbox::tmp());
        return !entries || entries->empty();
    }
};

TEST_F(LRVFileDownloaderTest, BodyLandsAtTheDestinationThroughATemporaryFile) {
    service.route("GET", "/storage/icon.jpg", CannedResponse::text("ICONBYTES", "image/jpeg"));
    auto result = std::make_shared<Result>();
    auto d = downloader(service.url("/storage/icon.jpg"), destination(), result);
    d->downloadFile();
    ASSERT_TRUE(runUntil([&] { return result->done; }));
    EXPECT_EQ(result->completions, 1);
    EXPECT_EQ(result->failures, 0);
    EXPECT_EQ(contents(destination()), "ICONBYTES");
    EXPECT_TRUE(temporaryFolderEmpty());
}

// Keeping the old file still counts as success: completion runs although the new body is
// discarded. A caller cannot tell from the callback alone which content is on disk.
TEST_F(LRVFileDownloaderTest, ExistingDestinationIsKept) {
    foundation::FileManager::createDirectoryAtPath(destination().parent_path(), true);
    foundation::FileManager::writeToFile(std::string_view("OLD"), destination(), true);
    service.route("GET", "/storage/icon.jpg", CannedResponse::text("NEW", "image/jpeg"));
    auto result = std::make_shared<Result>();
    auto d = downloader(service.url("/storage/icon.jpg"), destination(), result);
    d->downloadFile();
    ASSERT_TRUE(runUntil([&] { return result->done; }));
    EXPECT_EQ(result->completions, 1);
    EXPECT_EQ(contents(destination()), "OLD");
    EXPECT_TRUE(temporaryFolderEmpty());
}

// A network download keeps a file already there unless asked to replace it; a "data:" URL
// always replaces it, so that a damaged icon written from one is repaired by the next.
TEST_F(LRVFileDownloaderTest, AnExistingDestinationIsKeptByANetworkDownloadAndReplacedByData) {
    service.route("GET", "/storage/icon.jpg", CannedResponse::text("NEW", "image/jpeg"));
    // The replaces member is what the test asks for, and expected is what must be on disk
    // afterwards. They part ways in the third row, where the flag is off and the content changes
    // anyway.
    struct Case {
        const char* name;
        std::string url;
        bool replaces;
        std::string expected;
    };
    const Case cases[] = {
        {"network, kept", service.url("/storage/icon.jpg"), false, "OLD"},
        {"network, replaced", service.url("/storage/icon.jpg"), true, "NEW"},
        {"data, not asked to replace", "data:,NEW", false, "NEW"},
        {"data, asked to replace", "data:,NEW", true, "NEW"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        foundation::FileManager::createDirectoryAtPath(destination().parent_path(), true);
        // Written again in each round, because an earlier round may have left "NEW" behind and a
        // kept file would then look replaced.
        foundation::FileManager::writeToFile(std::string_view("OLD"), destination(), true);
        auto result = std::make_shared<Result>();
        auto d = downloader(c.url, destination(), result);
        // Replacing must be asked for on each downloader, since a new one starts with the flag
        // off.
        EXPECT_FALSE(d->replacesExistingFile());
        d->setReplacesExistingFile(c.replaces);
        d->downloadFile();
        ASSERT_TRUE(runUntil([&] { return result->done; }));
        EXPECT_EQ(result->completions, 1);
        EXPECT_EQ(result->failures, 0);
        EXPECT_EQ(contents(destination()), c.expected);
        EXPECT_TRUE(temporaryFolderEmpty());
    }
}

// The 404 answer carries a body of its own, which must not end up as the requested file.
TEST_F(LRVFileDownloaderTest, FailedRequestLeavesNoFileAndReportsOnce) {
    service.route("GET", "/storage/missing", CannedResponse::text("nope", "text/plain", 404));
    auto result = std::make_shared<Result>();
    auto d = downloader(service.url("/storage/missing"), destination(), result);
    d->downloadFile();
    ASSERT_TRUE(runUntil([&] { return result->done; }));
    EXPECT_EQ(result->failures, 1);
    EXPECT_EQ(result->completions, 0);
    EXPECT_FALSE(foundation::FileManager::fileExistsAtPath(destination()));
    EXPECT_TRUE(temporaryFolderEmpty());
}

// Parameters win over query items of the same name, and the rest of the query is left untouched.
// Here a=1 is dropped, "flag" keeps its form without an equals sign, both x items stay in order,
// and a=2 and b=3 are added at the end.
TEST_F(LRVFileDownloaderTest, QueryIsKeptAsGivenAndParametersReplaceSameNames) {
    service.route("GET", "/storage/q", CannedResponse::text("x"));
    auto result = std::make_shared<Result>();
    auto d = downloader(service.url("/storage/q?a=1&flag&x=1&x=2"), destination(), result);
    d->setParameters(Json{{"a", "2"}, {"b", "3"}});
    d->downloadFile();
    ASSERT_TRUE(runUntil([&] { return result->done; }));
    auto r = service.lastRequest();
    // Stops the test before the dereference below if no request was recorded.
    ASSERT_TRUE(r);
    EXPECT_EQ(r->query, "flag&x=1&x=2&a=2&b=3");
}

TEST_F(LRVFileDownloaderTest, PortUserAndPasswordAreKept) {
    // Echoes the Authorization header as the body, so the downloaded file shows what the client
    // sent.
    service.route("GET", "/storage/private", [](const RecordedRequest& r) {
        return CannedResponse::text(r.header("Authorization").value_or("none"));
    });
    std::string url = service.url("/storage/private");
    url.replace(url.find("://") + 3, 0, "me:secret@");
    auto result = std::make_shared<Result>();
    auto d = downloader(url, destination(), result);
    d->downloadFile();
    ASSERT_TRUE(runUntil([&] { return result->done; }));
    ASSERT_EQ(result->completions, 1);
    // The user and password of the URL are expected to arrive as HTTP Basic credentials, which are
    // the Base64 form of "me:secret".
    EXPECT_EQ(contents(destination()),
              "Basic " + security::Base64::encode(std::string_view("me:secret")));

    // Clients are shared by scheme, host and port. The first and third URLs differ only in their
    // path and must get the same client, while port 82 must lead to another one.
    auto a = *foundation::URL::parse("http://h:81/a");
    auto b = *foundation::URL::parse("http://h:82/a?x");
    auto c = *foundation::URL::parse("http://h:81/other");
    EXPECT_EQ(LRVFileDownloader::baseURLStringForURL(a), "http://h:81");
    EXPECT_NE(LRVFileDownloader::clientForBaseURLString(LRVFileDownloader::baseURLStringForURL(a)),
              LRVFileDownloader::clientForBaseURLString(LRVFileDownloader::baseURLStringForURL(b)));
    EXPECT_EQ(LRVFileDownloader::clientForBaseURLString(LRVFileDownloader::baseURLStringForURL(a)),
              LRVFileDownloader::clientForBaseURLString(LRVFileDownloader::baseURLStringForURL(c)));
}

// Without a total there is nothing to measure progress against, so a body of unknown length must
// complete without a single report.
TEST_F(LRVFileDownloaderTest, ProgressOnlyWithAKnownLength) {
    CannedResponse known = CannedResponse::text("");
    // The service sends 65,536 bytes in pieces of 8,192, which gives room for several reports.
    known.bodySize = 64 * 1024;
    known.chunkSize = 8 * 1024;
    service.route("GET", "/storage/big", known);
    auto result = std::make_shared<Result>();
    auto d = downloader(service.url("/storage/big"), destination("big.bin"), result);
    d->downloadFile();
    ASSERT_TRUE(runUntil([&] { return result->done; }));
    ASSERT_FALSE(result->progress.empty());
    // Only the last report is checked, since how the pieces are grouped on arrival is not fixed.
    // It must show 65,536 received out of 65,536.
    EXPECT_EQ(result->progress.back(),
              (std::pair<std::int64_t, std::int64_t>(64 * 1024, 64 * 1024)));

    // Copied from the first answer, so the unknown length is the only difference between the two
    // downloads.
    CannedResponse unknown = known;
    unknown.unknownLength = true;
    service.route("GET", "/storage/chunked", unknown);
    auto second = std::make_shared<Result>();
    auto e = downloader(service.url("/storage/chunked"), destination("chunked.bin"), second);
    e->downloadFile();
    ASSERT_TRUE(runUntil([&] { return second->done; }));
    EXPECT_EQ(second->completions, 1);
    EXPECT_TRUE(second->progress.empty());
}

// One downloader runs one request at a time. A second downloadFile() ends the first through the
// failure callback and then delivers the new file as usual.
TEST_F(LRVFileDownloaderTest, StartingAgainCancelsTheFirstRequest) {
    CannedResponse stalled = CannedResponse::text("");
    stalled.bodySize = 1024 * 1024;
    // The service stops after 1,024 bytes of a 1 MiB body, so the first request cannot finish
    // before it is replaced.
    stalled.stallAfter = 1024;
    service.route("GET", "/storage/slow", stalled);
    service.route("GET", "/storage/fast", CannedResponse::text("FAST"));
    auto result = std::make_shared<Result>();
    auto d = downloader(service.url("/storage/slow"), destination(), result);
    int failures = 0;
    std::optional<foundation::Error> firstError;
    // Takes the place of the callback set by downloader(), so a failure no longer sets
    // result->done. That flag can now come only from the completion.
    d->setFailure([&](const foundation::Error& error) {
        ++failures;
        firstError = error;
    });
    d->downloadFile();
    // Waits until the service has seen the first request, so that the restart cancels a transfer
    // under way and not one still to be sent.
    ASSERT_TRUE(runUntil([&] { return service.requestCount() == 1; }));
    d->setDownloadURL(foundation::URL::parse(service.url("/storage/fast")));
    d->downloadFile();
    // Both endings are awaited because they belong to different requests and their order is not
    // part of the rule being tested.
    ASSERT_TRUE(runUntil([&] { return result->done && failures == 1; }));
    ASSERT_TRUE(firstError);
    EXPECT_EQ(firstError->code, foundation::kURLErrorCancelled);
    EXPECT_EQ(contents(destination()), "FAST");
    EXPECT_TRUE(temporaryFolderEmpty());
}

// Cancelling is reported as a failure and does not end silently, so code waiting for one of the
// two callbacks is released. The part already received must leave nothing at the destination or in
// the temporary folder.
TEST_F(LRVFileDownloaderTest, CancelEndsInFailure) {
    CannedResponse stalled = CannedResponse::text("");
    stalled.bodySize = 1024 * 1024;
    stalled.stallAfter = 1024;
    service.route("GET", "/storage/slow", stalled);
    auto result = std::make_shared<Result>();
    auto d = downloader(service.url("/storage/slow"), destination(), result);
    d->downloadFile();
    ASSERT_TRUE(runUntil([&] { return service.requestCount() == 1; }));
    d->cancelDownload();
    ASSERT_TRUE(runUntil([&] { return result->done; }));
    EXPECT_EQ(result->failures, 1);
    EXPECT_FALSE(foundation::FileManager::fileExistsAtPath(destination()));
    EXPECT_TRUE(temporaryFolderEmpty());
}

// Covers URLs that carry their content themselves. They end in the same two callbacks as a network
// download but report no progress.
TEST_F(LRVFileDownloaderTest, DataURLsAreDecodedAndReplaceTheDestination) {
    // The folder is made first because a "data:" download into a missing folder fails, as the
    // second part of this test shows.
    foundation::FileManager::createDirectoryAtPath(destination().parent_path(), true);
    foundation::FileManager::writeToFile(std::string_view("OLD"), destination(), true);
    auto result = std::make_shared<Result>();
    auto d =
        downloader("data:text/plain;base64," + security::Base64::encode(std::string_view("DATA")),
                   destination(), result);
    d->downloadFile();
    ASSERT_TRUE(runUntil([&] { return result->done; }));
    EXPECT_EQ(result->completions, 1);
    EXPECT_EQ(contents(destination()), "DATA");
    EXPECT_TRUE(result->progress.empty());

    auto missing = std::make_shared<Result>();
    // The content is fine here, so the failure comes from the missing parent folders of the
    // destination.
    auto e = downloader("data:,hello", destination("no/such/folder/file"), missing);
    e->downloadFile();
    ASSERT_TRUE(runUntil([&] { return missing->done; }));
    EXPECT_EQ(missing->failures, 1);

    auto bad = std::make_shared<Result>();
    // Three percent signs are neither Base64 nor valid percent escapes, so decoding must end in
    // failure.
    auto f = downloader("data:;base64,%%%", destination("bad"), bad);
    f->downloadFile();
    ASSERT_TRUE(runUntil([&] { return bad->done; }));
    EXPECT_EQ(bad->failures, 1);
}

}  // namespace

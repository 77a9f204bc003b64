#include <gtest/gtest.h>

#include <filesystem>

#include "PointsTestSupport.h"
#include "app/points/LRVHookProduct.h"
#include "app/service/LRVAccountTestSupport.h"
#include "platform/foundation/Sandbox.h"
#include "platform/media/PhotoLibrary.h"
#include "support/StandInService.h"
#include "support/TestFixture.h"
#include "support/ZipWriter.h"

namespace {

using testsupport::CannedResponse;
namespace fs = std::filesystem;

// The product is w1 and its archive summer.zip. The tests put their good entries in a top folder
// named summer, like the archive, so the address and the entry names must be changed together.
class LRVHookProductWallpaperTest : public testsupport::Fixture {
  protected:
    testsupport::StandInService service;
    std::shared_ptr<LRVHookProduct> product;

    void SetUp() override {
        testsupport::Fixture::SetUp();
        service.useForAllEndpoints();
        accounttest::becomeMember(5);
        product = LRVHookProduct::productWithID("w1", 9, {{"productType", 4}});
        product->setContentsUrl(service.url("/contents/summer.zip"));
    }

    // Serves the archive at the product's fixed address. Each call replaces the previous one,
    // which lets one test try several archives in turn.
    void serveZip(const testsupport::ZipWriter& zip) {
        CannedResponse response;
        response.contentType = "application/zip";
        response.body = zip.finish();
        service.route("GET", "/contents/summer.zip", response);
    }

    // "paths" or "failed".
    std::pair<std::string, std::vector<std::string>> download() {
        std::optional<std::pair<std::string, std::vector<std::string>>> outcome;
        product->wallPaperWithCompletion(
            [&](const std::vector<std::string>& paths) { outcome.emplace("paths", paths); },
            [&](const foundation::Error&) {
                outcome.emplace("failed", std::vector<std::string>{});
            });
        // If neither handler runs, the wait is reported as a failure and the result becomes
        // "none", so reading the empty outcome cannot crash the test.
        EXPECT_TRUE(runUntil([&] { return outcome.has_value(); }));
        return outcome.value_or(std::pair{std::string("none"), std::vector<std::string>{}});
    }

    std::string save() {
        std::optional<std::string> outcome;
        product->saveWallPaperToCameraRoll([&] { outcome = "saved"; },
                                           [&](const foundation::Error&) { outcome = "failed"; });
        EXPECT_TRUE(runUntil([&] { return outcome.has_value(); }));
        return outcome.value_or("none");
    }
};

TEST_F(LRVHookProductWallpaperTest, DownloadsUnpacksAndSavesEveryImage) {
    testsupport::ZipWriter zip;
    zip.addFolder("summer");
    zip.addFile("summer/a.jpg", pointstest::picture(64, 96, 0.2));
    zip.addFile("summer/b.jpg", pointstest::picture(64, 96, 0.7));
    serveZip(zip);
    auto [kind, paths] = download();
    ASSERT_EQ(kind, "paths");
    EXPECT_EQ(paths.size(), 2u);
    // The folder is made of the product identifier and the archive name without its ending. The
    // downloaded zip lies beside the product folder and must be gone after unpacking.
    EXPECT_EQ(product->folderName(),
              foundation::Sandbox::tmp() / "hookWallPaper" / "w1" / "summer");
    EXPECT_FALSE(fs::exists(foundation::Sandbox::tmp() / "hookWallPaper" / "w1.zip"));

    // The files are there now: no second download.
    std::size_t requests = service.requests().size();
    EXPECT_EQ(save(), "saved");
    EXPECT_EQ(service.requests().size(), requests);
    EXPECT_EQ(media::PhotoLibrary::shared().assets(media::PhotoLibrary::kSavedPhotosName).size(),
              2u);
}

TEST_F(LRVHookProductWallpaperTest, HostileAndEmptyArchivesFail) {
    struct Case {
        const char* what;
        std::function<void(testsupport::ZipWriter&)> fill;
    };
    // Each archive breaks one rule for entry names: it climbs out of the folder, starts at the
    // root, is a link, or uses a top folder that is not named after the archive. One such entry
    // fails the whole download.
    const Case cases[] = {
        {"escaping name", [](auto& z) { z.addFile("summer/../../evil.jpg", "x"); }},
        {"absolute name", [](auto& z) { z.addFile("/summer/a.jpg", "x"); }},
        {"link",
         [](auto& z) {
             z.addFile("summer/a.jpg", "/etc/passwd", {false, true, false});
         }},
        {"other top folder", [](auto& z) { z.addFile("winter/a.jpg", "x"); }},
    };
    for (const auto& c : cases) {
        // Adds the name of the case to any failure message, since all four run through the same
        // lines.
        SCOPED_TRACE(c.what);
        testsupport::ZipWriter zip;
        c.fill(zip);
        serveZip(zip);
        EXPECT_EQ(download().first, "failed");
        EXPECT_FALSE(fs::exists(foundation::Sandbox::tmp() / "evil.jpg"));
    }

    CannedResponse notZip;
    notZip.contentType = "text/html";
    notZip.body = "<html>not a zip</html>";
    service.route("GET", "/contents/summer.zip", notZip);
    EXPECT_EQ(download().first, "failed");

    // An archive without images saves nothing and says so.
    testsupport::ZipWriter empty;
    empty.addFolder("summer");
    // The archive is valid and has the right top folder, so only the lack of pictures can make the
    // save fail.
    empty.addFile("summer/readme.txt", "no pictures here");
    serveZip(empty);
    EXPECT_EQ(save(), "failed");
}

TEST_F(LRVHookProductWallpaperTest, UnsafeNamesAndAddressesAreRefused) {
    // Only the scheme is wrong here. The address is refused before anything is fetched.
    product->setContentsUrl("file:///etc/summer.zip");
    EXPECT_EQ(download().first, "failed");
    // The identifier becomes part of a path, so one containing "../" must not be used for files.
    // The product itself is still created, but it has no zip path and lists no files.
    auto odd = LRVHookProduct::productWithID("../w", 9, {{"productType", 4}});
    ASSERT_TRUE(odd);
    EXPECT_TRUE(odd->zipPath().empty());
    EXPECT_TRUE(odd->filePaths().empty());
    // Covers the whole test: neither the refused address nor the odd product sent a request.
    EXPECT_TRUE(service.requests().empty());
}

}  // namespace

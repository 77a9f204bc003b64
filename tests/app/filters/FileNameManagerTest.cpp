/*
 * Checks where filter packages live on disk: how the path of a package is put together, the small
 * folder helpers, and the move of the old filter folder from documents to caches. The path tests
 * change settings and folders between calls to see which of them are read again. The move runs
 * asynchronously, so its tests share a helper that starts it, waits for completion and returns the
 * handler calls in order.
 */
#include <gtest/gtest.h>

#include "app/filters/FileNameManager.h"
#include "app/filters/FiltersManager.h"
#include "app/support/UserDefaultManager.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "support/TestFixture.h"

namespace {

namespace fs = std::filesystem;
using foundation::Sandbox;

class FileNameManagerTest : public testsupport::Fixture {};

// Without camera settings the prefix is the low-resolution folder and the suffix 11/. The first
// reading fixes both, so the two settings written later in this test leave the suffix as it was.
TEST_F(FileNameManagerTest, PrefixAndSuffixComeFromTheCameraSettingsOnce) {
    auto& manager = FileNameManager::sharedManager();
    EXPECT_EQ(manager.pathPrefix(), Sandbox::caches() / "filters/low");
    EXPECT_EQ(manager.pathSuffix(), "11/");
    EXPECT_EQ(manager.getFilterFullPath("abc"),
              (Sandbox::caches() / "filters/low").string() + "/abc/11/");
    // Read once: a later change is not seen by this instance.
    UserDefaultManager::sharedManager().setBoolValue(true, "cameraSetting_HighResolution");
    UserDefaultManager::sharedManager().setBoolValue(true, "cameraSetting_Aspect");
    EXPECT_EQ(manager.pathSuffix(), "11/");
}

TEST_F(FileNameManagerTest, TheFullPathFollowsTheFolderThePackageIsIn) {
    // Has to come before the manager reads its settings, or the suffix would stay 11/ where 34/ is
    // expected.
    UserDefaultManager::sharedManager().setBoolValue(true, "cameraSetting_Aspect");
    auto& manager = FileNameManager::sharedManager();
    // Unlike the settings, the folders are looked up on every call: the same manager answers low,
    // then high, then low again as folders appear.
    const auto low = FileNameManager::lowResolutionDirectory();
    const auto high = FileNameManager::highResolutionDirectory();
    // In neither: the prefix's folder.
    EXPECT_EQ(manager.getFilterFullPath("n"), low.string() + "/n/34/");
    // Only in the high-resolution folder, where a download put it.
    fs::create_directories(high / "n");
    EXPECT_EQ(manager.getFilterFullPath("n"), high.string() + "/n/34/");
    // In both: the prefix's.
    fs::create_directories(low / "n");
    EXPECT_EQ(manager.getFilterFullPath("n"), low.string() + "/n/34/");
}

TEST_F(FileNameManagerTest, FolderHelpers) {
    // Only builds the path; nothing is on disk yet, and the parent a is missing too.
    const auto nested = FileNameManager::getCachesDirectory("a/b");
    FileNameManager::makeDirectory(nested);
    EXPECT_FALSE(fs::exists(nested));  // never makes parents
    FileNameManager::makeCachesDirectory("a");
    FileNameManager::makeDirectory(nested);
    EXPECT_TRUE(fs::is_directory(nested));
    FileNameManager::makeTempDirectory("t");
    FileNameManager::makeDocumentDirectory("d");
    EXPECT_TRUE(fs::is_directory(Sandbox::tmp() / "t"));
    EXPECT_TRUE(fs::is_directory(Sandbox::documents() / "d"));

    // An existing file is left as it is.
    foundation::FileManager::writeToFile(std::string_view("x"), Sandbox::tmp() / "f", true);
    FileNameManager::makeDirectory(Sandbox::tmp() / "f");
    EXPECT_TRUE(fs::is_regular_file(Sandbox::tmp() / "f"));

    FileNameManager::moveFileDirectory(Sandbox::tmp() / "f", Sandbox::tmp() / "g");
    EXPECT_TRUE(fs::exists(Sandbox::tmp() / "g"));
    // Deleting a takes the nested b with it, which the check below relies on. Deleting a missing
    // folder must pass quietly.
    FileNameManager::deleteFileDirectory(FileNameManager::getCachesDirectory("a"));
    FileNameManager::deleteFileDirectory(FileNameManager::getCachesDirectory("missing"));
    EXPECT_FALSE(fs::exists(nested));

    // Every .png in the name is replaced, not just the last one, and a name without it comes back
    // unchanged.
    EXPECT_EQ(FileNameManager::getThumbnailFileNameAtNormalFileName("a.png"), "a_thumb.png");
    EXPECT_EQ(FileNameManager::getThumbnailFileNameAtNormalFileName("a.png.png"),
              "a_thumb.png_thumb.png");
    EXPECT_EQ(FileNameManager::getThumbnailFileNameAtNormalFileName("a.jpg"), "a.jpg");
}

class FolderMoveTest : public testsupport::Fixture {
  protected:
    // Starts the move, waits for completion and returns the handler calls in the order they came.
    // A failure alone doesn't end the wait, because completion is expected after it. The handlers
    // hold references to locals of this function, so it has to wait for them before returning.
    std::vector<std::string> run() {
        std::vector<std::string> calls;
        bool done = false;
        FiltersManager::sharedManager().checkAndChangeDirectoryForNewFitersWithCompleteHandler(
            [&] {
                EXPECT_TRUE(foundation::dispatch::isMainThread());
                calls.push_back("complete");
                done = true;
            },
            [&](const foundation::Error&) {
                EXPECT_TRUE(foundation::dispatch::isMainThread());
                calls.push_back("fail");
            });
        EXPECT_TRUE(calls.empty());  // returns at once
        EXPECT_TRUE(runUntil([&] { return done; }));
        // Runs whatever is still queued on the main loop, so an extra handler call would land in
        // the list and fail the comparison in the test.
        foundation::RunLoop::main().runPending();
        return calls;
    }
    fs::path old() const { return Sandbox::documents() / "filters"; }
    fs::path current() const { return Sandbox::caches() / "filters"; }
};

// The second run finds no old folder and must still complete, without reporting a failure.
TEST_F(FolderMoveTest, TheOldFolderMovesOnce) {
    fs::create_directories(old() / "low/n");
    EXPECT_EQ(run(), std::vector<std::string>{"complete"});
    EXPECT_TRUE(fs::is_directory(current() / "low/n"));
    EXPECT_FALSE(fs::exists(old()));
    EXPECT_EQ(run(), std::vector<std::string>{"complete"});
}

// The folders aren't merged: when the new place already has a folder, the old one is deleted with
// its contents, so low/old is gone from both.
TEST_F(FolderMoveTest, AnExistingFolderIsKeptAndTheOldOneDeleted) {
    fs::create_directories(old() / "low/old");
    fs::create_directories(current() / "low/new");
    EXPECT_EQ(run(), std::vector<std::string>{"complete"});
    EXPECT_TRUE(fs::exists(current() / "low/new"));
    EXPECT_FALSE(fs::exists(current() / "low/old"));
    EXPECT_FALSE(fs::exists(old()));
}

// Only a directory counts as the old folder; a file of that name stays and the run completes as if
// there were nothing to do.
TEST_F(FolderMoveTest, APlainFileIsNotTouched) {
    foundation::FileManager::writeToFile(std::string_view("x"), old(), true);
    EXPECT_EQ(run(), std::vector<std::string>{"complete"});
    EXPECT_TRUE(fs::is_regular_file(old()));
}

TEST_F(FolderMoveTest, AFailedMoveReportsFirstThenCompletes) {
    fs::create_directories(old() / "low");
    // A dangling link counts as nothing there, yet no folder can be renamed onto it.
    fs::create_symlink(Sandbox::home() / "nowhere", current());
    // Completion follows even after a failure, so a caller can wait for that handler alone.
    EXPECT_EQ(run(), (std::vector<std::string>{"fail", "complete"}));
    EXPECT_FALSE(fs::exists(old()));  // removed even so: its packages download again
}

}  // namespace

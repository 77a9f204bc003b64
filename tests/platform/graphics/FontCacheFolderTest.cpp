// Where the font scan is kept when the user has no home: never a folder someone else could
// have made first.

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/graphics/TextEngine.h"
#include "support/TestFixture.h"

namespace {

// Each test starts with the four variables that could steer the choice of folder cleared, and
// TMPDIR then pointing at a fresh folder of its own. The environment belongs to the whole process,
// so what was there is kept in `saved_` and put back afterwards.
class FontCacheFolderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* name : {"LIRVANE_FONT_CACHE", "XDG_CACHE_HOME", "HOME", "TMPDIR"}) {
            // Copied into a string before unsetenv, which may leave getenv's pointer dangling. A
            // variable that was not set gets no entry, which TearDown reads as "unset it again"
            // rather than setting it to an empty value.
            if (const char* value = std::getenv(name))
                saved_[name] = value;
            ::unsetenv(name);
        }
        temporary_ = testsupport::makeTemporaryFolder("font-cache");
        ::setenv("TMPDIR", temporary_.c_str(), 1);
    }
    void TearDown() override {
        for (const char* name : {"LIRVANE_FONT_CACHE", "XDG_CACHE_HOME", "HOME", "TMPDIR"}) {
            auto found = saved_.find(name);
            if (found != saved_.end())
                ::setenv(name, found->second.c_str(), 1);
            else
                ::unsetenv(name);
        }
        std::filesystem::remove_all(temporary_);
    }
    // lstat looks at the name itself, so a symbolic link fails S_ISDIR even when it leads to a
    // private folder. The mode must be exactly 0700: 0755 fails, and so does 0600.
    static bool isPrivateFolder(const std::filesystem::path& folder) {
        struct stat info {};
        return ::lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
               info.st_uid == ::geteuid() && (info.st_mode & 0777) == 0700;
    }

    std::map<std::string, std::string> saved_;
    std::filesystem::path temporary_;
};

TEST_F(FontCacheFolderTest, WithoutAHomeTheUsersOwnTemporaryFolderIsUsed) {
    const auto folder = graphics::TextEngine::fontCacheFolder();
    EXPECT_EQ(folder.parent_path(), temporary_);
    EXPECT_TRUE(isPrivateFolder(folder)) << folder;
    // The second call finds the folder the first one made and must accept it, not choose another
    // name.
    EXPECT_EQ(graphics::TextEngine::fontCacheFolder(), folder) << "kept between runs";
}

TEST_F(FontCacheFolderTest, ANameSomeoneElseTookFirstIsNotUsed) {
    // The name the engine tries first, ending in the effective user id: "lirvane-cache-1000" for
    // user 1000.
    const auto taken = temporary_ / ("lirvane-cache-" + std::to_string(::geteuid()));
    const auto elsewhere = temporary_ / "elsewhere";
    std::filesystem::create_directories(elsewhere);
    std::filesystem::create_directory_symlink(elsewhere, taken);
    const auto folder = graphics::TextEngine::fontCacheFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_NE(folder, taken);
    EXPECT_TRUE(isPrivateFolder(folder)) << folder;

    // A real folder that others may write to is not the user's private one either, when it
    // cannot be narrowed (it is narrowed when it is the user's own).
    std::filesystem::remove(taken);
    std::filesystem::create_directory(taken);
    // Set explicitly because the umask would have taken bits away from the mode create_directory
    // asks for.
    std::filesystem::permissions(taken, std::filesystem::perms::all);
    EXPECT_EQ(graphics::TextEngine::fontCacheFolder(), taken);
    EXPECT_TRUE(isPrivateFolder(taken));
}

TEST_F(FontCacheFolderTest, TheCacheAndItsLinksArePrivateWhateverTheUmask) {
    const auto root = temporary_ / "home-cache" / "lirvane";
    const auto font = temporary_ / "Face.ttf";
    std::ofstream(font) << "not really a font";
    // With no umask, folders get the full mode they are created with, so only a mode chosen by the
    // engine can make them private. The umask is process-wide and is put back before an assertion
    // can leave the test.
    const mode_t before = ::umask(0);
    const auto links = graphics::TextEngine::fontLinkFolder(root, {font});
    ::umask(before);
    ASSERT_FALSE(links.empty());
    for (const auto& folder : {root.parent_path(), root, root / "fontconfig", links})
        EXPECT_TRUE(isPrivateFolder(folder)) << folder;

    // Left wide by an earlier run: narrowed.
    for (const auto& folder : {root, links})
        std::filesystem::permissions(folder, std::filesystem::perms::all);
    EXPECT_EQ(graphics::TextEngine::fontLinkFolder(root, {font}), links);
    EXPECT_TRUE(isPrivateFolder(root));
    EXPECT_TRUE(isPrivateFolder(links));
}

}  // namespace

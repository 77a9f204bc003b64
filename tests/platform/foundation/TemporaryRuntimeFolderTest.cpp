// The user's runtime folder under /tmp when the desktop gives none: every program of the user
// finds the same private folder, whatever another user planted under its usual name first.

#include "platform/foundation/TemporaryRuntimeFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "support/TemporaryRoot.h"
#include "support/TestFixture.h"

namespace {

using foundation::TemporaryRuntimeFolder;
using testsupport::TemporaryRoot;

struct stat lstatOf(const std::filesystem::path& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info;
}

// A real folder of the user's, private to the user.
void expectUsersPrivateFolder(const std::filesystem::path& folder) {
    const struct stat info = lstatOf(folder);
    EXPECT_TRUE(S_ISDIR(info.st_mode)) << folder;
    EXPECT_EQ(info.st_uid, ::geteuid()) << folder;
    EXPECT_EQ(info.st_mode & 07777, 0700u) << folder;
}

class TemporaryRuntimeFolderTest : public testsupport::Fixture {};

TEST_F(TemporaryRuntimeFolderTest, TheUsualNameIsTheUsersFolderMadePrivate) {
    TemporaryRoot root(sandbox() / "tmp");
    const mode_t previous = ::umask(0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(TemporaryRuntimeFolder::path(), root.usual());
    ::umask(previous);
    expectUsersPrivateFolder(root.usual());
    // A folder of the user's that an earlier run left wider.
    ::chmod(root.usual().c_str(), 0755);
    EXPECT_EQ(TemporaryRuntimeFolder::path(), root.usual());
    expectUsersPrivateFolder(root.usual());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// Another user's folder, a link, a FIFO or a file under the usual name: the user's programs use a
// fresh folder of the user's, all the same one, and say so once; what was planted is neither used
// nor changed.
TEST_F(TemporaryRuntimeFolderTest, WhateverAnotherUserPlantedTheUsersProgramsShareAFreshFolder) {
    int number = 0;
    for (const auto& planted : TemporaryRoot::plantedForms()) {
        const auto here = sandbox() / ("case" + std::to_string(++number));
        TemporaryRoot root(here / "tmp");
        const auto elsewhere = here / "elsewhere";
        if (!root.plant(planted, elsewhere)) {
            EXPECT_NE(::geteuid(), 0u) << planted.what;
            continue;
        }
        const struct stat before = lstatOf(root.usual());
        testing::internal::CaptureStderr();
        const auto folder = TemporaryRuntimeFolder::path();
        const std::string said = testing::internal::GetCapturedStderr();
        ASSERT_FALSE(folder.empty()) << planted.what;
        EXPECT_EQ(folder.parent_path(), root.path()) << planted.what;
        const std::string name = folder.filename().string();
        const std::string stem = root.usual().filename().string() + "-";
        EXPECT_EQ(name.rfind(stem, 0), 0u) << planted.what << ": " << name;
        EXPECT_EQ(name.size(), stem.size() + 6) << planted.what << ": " << name;
        expectUsersPrivateFolder(folder);
        EXPECT_EQ(said, "lirvane: the runtime files of this user's programs are in " +
                            folder.string() + ": " + root.usual().string() +
                            " was not a folder of this user's alone (another user made it first)\n")
            << planted.what;

        // Another program of the user's finds the same folder, and nothing more is said.
        testing::internal::CaptureStderr();
        EXPECT_EQ(TemporaryRuntimeFolder::path(), folder) << planted.what;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << planted.what;

        const struct stat after = lstatOf(root.usual());
        EXPECT_EQ(after.st_mode, before.st_mode) << planted.what;
        EXPECT_EQ(after.st_uid, before.st_uid) << planted.what;
        if (planted.form == TemporaryRoot::Form::LinkToAFolderOfTheUsers) {
            EXPECT_TRUE(std::filesystem::is_empty(elsewhere)) << planted.what;
            EXPECT_EQ(lstatOf(elsewhere).st_mode & 07777, 0700u) << planted.what;
        }
    }
}

// Once the usual name was taken, the folder made instead stays the user's, so that a program that
// began with it and one that starts after the name is free again meet in it.
TEST_F(TemporaryRuntimeFolderTest, TheFolderMadeInsteadStaysWhenTheNameIsFreeAgain) {
    TemporaryRoot root(sandbox() / "tmp");
    ASSERT_TRUE(root.plant({"a file", TemporaryRoot::Form::File, false}, sandbox() / "elsewhere"));
    const auto folder = TemporaryRuntimeFolder::path();
    ASSERT_FALSE(folder.empty());
    std::filesystem::remove(root.usual());
    EXPECT_EQ(TemporaryRuntimeFolder::path(), folder);
    EXPECT_FALSE(std::filesystem::exists(root.usual())) << "not made while the other is there";
}

// Two programs may each make a folder at once: everyone takes the first by name of the user's
// own, real, private folders with a made name; another user's, a link, or another name is none.
TEST_F(TemporaryRuntimeFolderTest, OfTheFoldersMadeInsteadTheFirstByNameIsEveryones) {
    TemporaryRoot root(sandbox() / "tmp");
    ASSERT_TRUE(root.plant({"a FIFO", TemporaryRoot::Form::FIFO, false}, sandbox() / "elsewhere"));
    const std::string stem = root.usual().filename().string() + "-";
    const auto users = sandbox() / "users";
    std::filesystem::create_directories(users);
    ::chmod(users.c_str(), 0700);
    for (const char* made : {"bbbbbb", "aaaaaa", "aaaaaaa", "aaaaa", "000000"}) {
        const auto folder = root.path() / (stem + made);
        std::filesystem::create_directory(folder);
        ::chmod(folder.c_str(), 0700);
    }
    // "000000" is another user's, when the test may give it away; "AAAAAA" a link to a private
    // folder of the user's.
    const auto others = root.path() / (stem + "000000");
    if (::lchown(others.c_str(), TemporaryRoot::kOtherUser, TemporaryRoot::kOtherUser) != 0)
        std::filesystem::remove(others);
    std::filesystem::create_directory_symlink(users, root.path() / (stem + "AAAAAA"));
    EXPECT_EQ(TemporaryRuntimeFolder::path(), root.path() / (stem + "aaaaaa"));
}

// No folder can be had at all: a line says why, and nothing is used.
TEST_F(TemporaryRuntimeFolderTest, WhenNoFolderCanBeMadeALineSaysWhy) {
    TemporaryRoot root(sandbox() / "tmp");
    std::filesystem::remove(root.path());
    FILE* file = std::fopen(root.path().c_str(), "w");
    ASSERT_TRUE(file);
    std::fclose(file);
    testing::internal::CaptureStderr();
    EXPECT_EQ(TemporaryRuntimeFolder::path(), std::filesystem::path());
    EXPECT_EQ(TemporaryRuntimeFolder::path(), std::filesystem::path());
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "lirvane: " + root.usual().string() +
                  " is not a folder of this user's alone, and no other could be made in " +
                  root.path().string() +
                  " (Not a directory): the browser cannot be opened for a sign-in or a link\n");
}

}  // namespace

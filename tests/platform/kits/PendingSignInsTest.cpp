#include "platform/kits/PendingSignIns.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/kits/RandomToken.h"
#include "support/RuntimeFolder.h"
#include "support/TestFixture.h"

namespace {

using kits::PendingSignIns;

class PendingSignInsTest : public testsupport::Fixture {
  protected:
    void SetUp() override {
        Fixture::SetUp();
        runtime_.emplace(sandbox() / "runtime");
    }
    void TearDown() override {
        PendingSignIns::shared().setOwnKey(std::nullopt);
        runtime_.reset();
        Fixture::TearDown();
    }
    std::filesystem::path folder() const { return runtime_->path() / "lirvane"; }
    // The one entry in the folder, whatever its name.
    std::filesystem::path onlyEntry() const {
        std::filesystem::path found;
        for (const auto& entry : std::filesystem::directory_iterator(folder())) {
            EXPECT_TRUE(found.empty()) << entry.path();
            found = entry.path();
        }
        return found;
    }
    std::optional<testsupport::RuntimeFolder> runtime_;
};

TEST_F(PendingSignInsTest, AProgramsSignInsAreKnownByTheirStateWhileItWaits) {
    auto& pending = PendingSignIns::shared();
    // Before the program listens for hand-offs there is no one to hand an answer to.
    pending.add("f00d");
    EXPECT_EQ(PendingSignIns::ownerOf("f00d"), std::nullopt);

    pending.setOwnKey("/home/me/sandbox");
    pending.add("f00d");
    pending.add("beef");
    EXPECT_EQ(PendingSignIns::ownerOf("f00d"), "/home/me/sandbox");
    EXPECT_EQ(PendingSignIns::ownerOf("beef"), "/home/me/sandbox");
    EXPECT_EQ(PendingSignIns::ownerOf("cafe"), std::nullopt);
    EXPECT_EQ(PendingSignIns::ownerOf(""), std::nullopt);
    pending.remove("f00d");
    EXPECT_EQ(PendingSignIns::ownerOf("f00d"), std::nullopt);
    // The program's end forgets the rest.
    pending.setOwnKey(std::nullopt);
    EXPECT_EQ(PendingSignIns::ownerOf("beef"), std::nullopt);
    EXPECT_TRUE(std::filesystem::is_empty(folder()));
}

// The folder is the user's alone, whatever the umask, and an entry's name does not give its
// state away.
TEST_F(PendingSignInsTest, AnEntryIsAPrivateFileNamedByADigest) {
    auto& pending = PendingSignIns::shared();
    pending.setOwnKey("/home/me/sandbox");
    const mode_t previous = ::umask(0);
    pending.add("0123456789abcdef0123456789abcdef");
    ::umask(previous);
    const auto entry = onlyEntry();
    struct stat info {};
    ASSERT_EQ(::lstat(folder().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0700u);
    ASSERT_EQ(::lstat(entry.c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    EXPECT_EQ(entry.filename().string().find("0123456789abcdef"), std::string::npos) << entry;
}

// Only an entry that is a plain file of the user's holding a sandbox's path names a program.
TEST_F(PendingSignInsTest, AnEntryThatIsNotARealOneNamesNoProgram) {
    auto& pending = PendingSignIns::shared();
    pending.setOwnKey("/home/me/sandbox");
    pending.add("f00d");
    const auto entry = onlyEntry();
    auto rewrite = [&](const std::string& text) {
        std::filesystem::remove(entry);
        std::ofstream(entry, std::ios::binary) << text;
    };
    struct Case {
        const char* what;
        std::string text;
        std::optional<std::string> owner;
    } cases[] = {
        {"a sandbox's path", "/home/other/sandbox", "/home/other/sandbox"},
        {"the longest path kept (4096)", "/" + std::string(4095, 'a'),
         "/" + std::string(4095, 'a')},
        {"one past it", "/" + std::string(4096, 'a'), std::nullopt},
        {"nothing", "", std::nullopt},
        {"a relative path", "home/other", std::nullopt},
        {"two lines", "/home/a\n/home/b", std::nullopt},
    };
    for (const auto& c : cases) {
        rewrite(c.text);
        EXPECT_EQ(PendingSignIns::ownerOf("f00d"), c.owner) << c.what;
    }
    // A link to a file that would name one.
    const auto elsewhere = sandbox() / "elsewhere";
    std::ofstream(elsewhere) << "/home/other/sandbox";
    std::filesystem::remove(entry);
    std::filesystem::create_symlink(elsewhere, entry);
    EXPECT_EQ(PendingSignIns::ownerOf("f00d"), std::nullopt) << "a link";
    // Another user's file.
    if (::geteuid() == 0) {
        std::filesystem::remove(entry);
        std::ofstream(entry) << "/home/other/sandbox";
        ASSERT_EQ(::chown(entry.c_str(), 65534, 65534), 0);
        EXPECT_EQ(PendingSignIns::ownerOf("f00d"), std::nullopt) << "another user's file";
    }
}

// A runtime folder that is not the user's own is not used: the user's folder under /tmp is.
TEST_F(PendingSignInsTest, ARuntimeFolderOthersMayEnterIsNotUsed) {
    std::filesystem::permissions(runtime_->path(), std::filesystem::perms::all);
    auto& pending = PendingSignIns::shared();
    pending.setOwnKey("/home/me/sandbox");
    // The folder under /tmp is the user's real one: a state no other test or program has.
    const std::string state = kits::RandomToken::hex();
    pending.add(state);
    EXPECT_FALSE(std::filesystem::exists(folder()));
    EXPECT_EQ(PendingSignIns::ownerOf(state), "/home/me/sandbox");
    pending.remove(state);
    EXPECT_EQ(PendingSignIns::ownerOf(state), std::nullopt);
}

TEST_F(PendingSignInsTest, TheStateOfAnAddress) {
    struct Case {
        const char* address;
        std::optional<std::string> state;
    } cases[] = {
        {"fbapp://authorize/#access_token=t&state=f00d", "f00d"},
        {"fbapp://authorize/?state=f00d", "f00d"},
        {"fbapp://authorize/?state=a%20b#state=c", "a b"},
        {"fbapp://authorize/?x=1#state=c", "c"},
        {"fbapp://authorize/#state=", ""},
        {"fbapp://authorize/#statex=1&xstate=2", std::nullopt},
        {"fbapp://authorize/state=1", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PendingSignIns::stateIn(c.address), c.state) << c.address;
}

}  // namespace

// One keychain per sandbox: two members trying the program on one machine, each in a sandbox
// of their own, keep their secrets apart; a sandbox made again at the same place (a
// reinstallation) finds its items; a sandbox used when every sandbox shared one keychain
// finds its items still there.

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/foundation/Sandbox.h"
#include "platform/foundation/Shared.h"
#include "platform/security/Keychain.h"
#include "platform/security/KeychainStore.h"
#include "support/TestFixture.h"

using namespace security;
namespace fs = std::filesystem;

namespace {

class KeychainSandboxTest : public testsupport::Fixture {
  protected:
    fs::path legacy;
    std::optional<std::string> savedConfig;

    void SetUp() override {
        Fixture::SetUp();
        // The keychain is not given a folder: it follows the sandbox. The old shared folder is
        // under the test's own configuration folder.
        ::unsetenv("LIRVANE_KEYCHAIN_DIR");
        if (const char* config = std::getenv("XDG_CONFIG_HOME"))
            savedConfig = config;
        const fs::path config = sandbox().parent_path() / "config";
        ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        legacy = config / "lirvane-keychain";
    }
    void TearDown() override {
        if (savedConfig)
            ::setenv("XDG_CONFIG_HOME", savedConfig->c_str(), 1);
        else
            ::unsetenv("XDG_CONFIG_HOME");
        Fixture::TearDown();
    }

    // The program started on the sandbox `home`.
    static void startOn(const fs::path& home) {
        foundation::Sandbox::setHome(home);
        foundation::resetSharedInstances();
    }
    static void usedBefore(const fs::path& home) {
        fs::create_directories(home / "Library/Preferences");
        std::ofstream(home / "Library/Preferences/lirvane.json") << "{}";
    }
    static std::string readRaw(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static unsigned mode(const fs::path& path) {
        struct stat info {};
        EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
        return info.st_mode & 0777;
    }
    // Where the keychain of the sandbox `home` is kept: outside it.
    fs::path ownFolder(const fs::path& home) const {
        return legacy / Keychain::kSandboxesFolder / Keychain::sandboxKey(home);
    }
    static std::optional<std::string> token() {
        return Keychain::shared().stringForAccount("token", "Lirvane");
    }
};

TEST_F(KeychainSandboxTest, EachSandboxKeepsItsOwnSecretsPrivately) {
    const fs::path alice = sandbox().parent_path() / "alice";
    const fs::path bob = sandbox().parent_path() / "bob";
    startOn(alice);
    EXPECT_EQ(Keychain::shared().directory(), ownFolder(alice));
    EXPECT_NE(ownFolder(alice), ownFolder(bob));
    ASSERT_TRUE(Keychain::shared().setString("alice-secret-7Q", "token", "Lirvane"));

    startOn(bob);
    EXPECT_EQ(token(), std::nullopt) << "another member's secret";
    ASSERT_TRUE(Keychain::shared().setString("bob-secret-2K", "token", "Lirvane"));

    startOn(alice);
    EXPECT_EQ(token(), "alice-secret-7Q");
    EXPECT_FALSE(fs::exists(KeychainStore(legacy).storePath()))
        << "nothing is kept in the shared store any more";

    // As private as the shared folder was: a 0700 folder, 0600 files, nothing in clear.
    const KeychainStore store(ownFolder(alice));
    EXPECT_EQ(mode(ownFolder(alice)), 0700u);
    EXPECT_EQ(mode(store.storePath()), 0600u);
    EXPECT_EQ(mode(store.keyPath()), 0600u);
    EXPECT_EQ(readRaw(store.storePath()).find("alice-secret-7Q"), std::string::npos);
}

TEST_F(KeychainSandboxTest, ASandboxMadeAgainAtTheSamePlaceFindsItsItems) {
    const fs::path home = sandbox().parent_path() / "reinstalled";
    startOn(home);
    ASSERT_TRUE(Keychain::shared().setString("kept-across", "token", "Lirvane"));
    fs::remove_all(home);
    // The same place, spelt another way.
    startOn(sandbox().parent_path() / "." / "reinstalled" / "");
    EXPECT_EQ(token(), "kept-across");
}

TEST_F(KeychainSandboxTest, ASandboxUsedBeforeTakesACopyOfTheSharedItems) {
    {
        Keychain old(legacy, nullptr);
        ASSERT_TRUE(old.setString("kept-token", "token", "Lirvane"));
        ASSERT_TRUE(old.setString("kept-uuid", "uuid", "Lirvane"));
    }
    const std::string oldStore = readRaw(KeychainStore(legacy).storePath());
    struct Case {
        const char* name;
        bool used;        // the sandbox holds preferences from before
        bool ownAlready;  // and already a keychain of its own
        std::optional<std::string> token;
    } cases[] = {
        {"used before", true, false, "kept-token"},
        {"new", false, false, std::nullopt},
        {"already its own", true, true, "own-token"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path home = sandbox().parent_path() / (std::string("home-") + c.name);
        if (c.used)
            usedBefore(home);
        if (c.ownAlready) {
            Keychain own(ownFolder(home), nullptr);
            ASSERT_TRUE(own.setString("own-token", "token", "Lirvane"));
        }
        startOn(home);
        EXPECT_EQ(token(), c.token);
        // Changes stay in the sandbox; the shared folder is left for the other sandboxes.
        ASSERT_TRUE(Keychain::shared().setString("changed", "token", "Lirvane"));
        startOn(home);
        EXPECT_EQ(token(), "changed");
        EXPECT_EQ(readRaw(KeychainStore(legacy).storePath()), oldStore);
        EXPECT_TRUE(fs::exists(KeychainStore(ownFolder(home)).storePath()));
    }
    // A member who logs out (the items deleted) is not given the old items again.
    const fs::path home = sandbox().parent_path() / "home-used before";
    startOn(home);
    ASSERT_TRUE(Keychain::shared().deleteItem("token", "Lirvane"));
    ASSERT_TRUE(Keychain::shared().deleteItem("uuid", "Lirvane"));
    startOn(home);
    EXPECT_EQ(token(), std::nullopt);
}

TEST_F(KeychainSandboxTest, WhileTheSharedItemsCannotBeReadTheyAreUsedWhereTheyAre) {
    {
        Keychain old(legacy, nullptr);
        ASSERT_TRUE(old.setString("kept-token", "token", "Lirvane"));
    }
    const fs::path home = sandbox().parent_path() / "used";
    usedBefore(home);
    // Its key cannot be read for the moment.
    const fs::path key = KeychainStore(legacy).keyPath();
    const std::string savedKey = readRaw(key);
    fs::remove(key);
    fs::create_directory(key);
    startOn(home);
    foundation::Error error;
    EXPECT_EQ(Keychain::shared().stringForAccount("token", "Lirvane", &error), std::nullopt);
    EXPECT_EQ(error.code, errSecIO) << "a failure, not an empty keychain";
    EXPECT_FALSE(fs::exists(KeychainStore(ownFolder(home)).storePath()));

    fs::remove(key);
    std::ofstream(key, std::ios::binary) << savedKey;
    fs::permissions(key, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace);
    EXPECT_EQ(token(), "kept-token");
    EXPECT_TRUE(fs::exists(KeychainStore(ownFolder(home)).storePath()));
}

TEST_F(KeychainSandboxTest, TheKeychainsFoldersArePrivateWhateverTheUmask) {
    const mode_t before = ::umask(0);
    const fs::path home = sandbox().parent_path() / "wide";
    startOn(home);
    const bool kept = Keychain::shared().setString("secret", "token", "Lirvane");
    ::umask(before);
    ASSERT_TRUE(kept);
    for (const fs::path& folder : {legacy, legacy / Keychain::kSandboxesFolder, ownFolder(home)})
        EXPECT_EQ(mode(folder), 0700u) << folder;

    // Left wide by an earlier version: narrowed when the program starts on a sandbox.
    fs::permissions(legacy, fs::perms::all);
    fs::permissions(legacy / Keychain::kSandboxesFolder, fs::perms::all);
    startOn(home);
    EXPECT_EQ(token(), "secret");
    EXPECT_EQ(mode(legacy), 0700u);
    EXPECT_EQ(mode(legacy / Keychain::kSandboxesFolder), 0700u);
}

}  // namespace

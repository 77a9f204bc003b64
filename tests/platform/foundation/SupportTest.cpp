#include <sys/stat.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

#include "platform/foundation/Config.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/Shared.h"
#include "platform/foundation/WeakSet.h"
#include "support/TestFixture.h"

using namespace foundation;

class SupportTest : public testsupport::Fixture {};

namespace {
struct Counter {
    static inline int created = 0;
    int value = 0;
    Counter() { ++created; }
};
}  // namespace

TEST_F(SupportTest, SharedInstanceIsCreatedOnceAndResettable) {
    Counter::created = 0;
    Shared<Counter>::instance().value = 5;
    EXPECT_EQ(Shared<Counter>::instance().value, 5);
    EXPECT_EQ(Counter::created, 1);
    resetSharedInstances();
    EXPECT_FALSE(Shared<Counter>::exists());
    EXPECT_EQ(Shared<Counter>::instance().value, 0);
    EXPECT_EQ(Counter::created, 2);
}

namespace {
// A shared instance made inside another's constructor, which the other's destructor still uses.
// Each says on the standard error when it goes, and what it found.
struct ExitAccount {
    int uses = 0;
    ~ExitAccount() { std::fprintf(stderr, "account released with %d uses\n", uses); }
};
struct ExitObserver {
    ExitObserver() { ++Shared<ExitAccount>::instance().uses; }
    ~ExitObserver() {
        const bool found = Shared<ExitAccount>::exists();
        if (found)
            --Shared<ExitAccount>::instance().uses;
        std::fprintf(stderr, "observer released, account %s\n", found ? "there" : "gone");
    }
};
}  // namespace

// At the program's exit the shared instances go newest first, while every one of them is still
// there: an instance whose destructor uses another one made by its constructor (the other is
// older, its storage made later) must find it.
TEST(SharedAtExitDeathTest, InstancesGoNewestFirstWhileAllAreThere) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            Shared<ExitObserver>::instance();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0),
        "observer released, account there\naccount released with 0 uses\n");
}

namespace {
// A holder of a screen, made before the service that the screen's teardown calls: the
// holder goes after the service in the exit's sequence, newest first.
struct ExitService {
    int cancels = 0;
};
struct ExitScreen {
    ~ExitScreen() {
        ++Shared<ExitService>::instance().cancels;
        std::fprintf(stderr, "screen released %s\n",
                     exitBegun ? "after the exit began" : "before the exit");
    }
    static inline bool exitBegun = false;
};
struct ExitScreenHolder {
    std::unique_ptr<ExitScreen> screen = std::make_unique<ExitScreen>();
};
void showScreenThenUseService() {
    Shared<ExitScreenHolder>::instance();
    Shared<ExitService>::instance();
}
// Registered last, so run first by the exit.
void markExitBegun() {
    ExitScreen::exitBegun = true;
}
}  // namespace

// A program that ends without its orderly end: the screen's teardown at exit asks again for
// the service released before it, which must not reach what the exit destroyed already (the
// thread's hold on the instance).
TEST(SharedAtExitDeathTest, AnInstanceAskedForAfterItsReleaseAtExitIsNoUseAfterFree) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            showScreenThenUseService();
            std::atexit(&markExitBegun);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "^screen released after the exit began\n$");
}

// The program's orderly end releases every shared instance before the exit begins, the
// screens they hold too, whatever the order they were made in.
TEST(SharedAtExitDeathTest, TheOrderlyEndReleasesEveryInstanceBeforeTheExit) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            showScreenThenUseService();
            releaseSharedInstances();
            const bool left = Shared<ExitScreenHolder>::exists() || Shared<ExitService>::exists();
            std::fprintf(stderr, "%s\n", left ? "instances left" : "no instance left");
            std::atexit(&markExitBegun);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "^screen released before the exit\nno instance left\n$");
}

TEST_F(SupportTest, WeakSetDropsDeadMembersAndSnapshotsInOrder) {
    WeakSet<int> set;
    auto a = std::make_shared<int>(1);
    auto b = std::make_shared<int>(2);
    set.add(a);
    set.add(b);
    set.add(a);
    EXPECT_EQ(set.count(), 2u);
    b.reset();
    auto live = set.snapshot();
    ASSERT_EQ(live.size(), 1u);
    EXPECT_EQ(*live[0], 1);
    set.remove(a.get());
    EXPECT_EQ(set.count(), 0u);
}

TEST_F(SupportTest, SandboxFoldersExistUnderTheHome) {
    EXPECT_EQ(Sandbox::home(), sandbox());
    for (const auto& p : {Sandbox::caches(), Sandbox::applicationSupport(), Sandbox::preferences(),
                          Sandbox::documents(), Sandbox::tmp()}) {
        EXPECT_TRUE(std::filesystem::is_directory(p)) << p;
    }
    EXPECT_EQ(Sandbox::caches(), sandbox() / "Library/Caches");
}

TEST_F(SupportTest, SandboxFoldersAreTheUsersAloneWhateverTheUmask) {
    const auto home = sandbox() / "wide";
    const mode_t previous = ::umask(0);
    Sandbox::setHome(home);
    ::umask(previous);
    for (const auto& p : {home, home / "Library", Sandbox::caches(), Sandbox::applicationSupport(),
                          Sandbox::preferences(), Sandbox::documents(), Sandbox::tmp()}) {
        EXPECT_EQ(std::filesystem::status(p).permissions(), std::filesystem::perms::owner_all) << p;
    }
    // A folder left wide by an earlier run is narrowed.
    std::filesystem::permissions(Sandbox::documents(), std::filesystem::perms::all);
    Sandbox::setHome(home);
    EXPECT_EQ(std::filesystem::status(Sandbox::documents()).permissions(),
              std::filesystem::perms::owner_all);
    Sandbox::setHome(sandbox());
}

// The folders made on the way to the sandbox (~/.local, ~/.local/share) are the user's alone as
// well, as the XDG base directory rules ask: whoever may write in ~/.local/share may swap the
// desktop's applications folder and choose what runs for a lirvane: address.
TEST_F(SupportTest, FoldersMadeOnTheWayToTheSandboxAreTheUsersAloneWhateverTheUmask) {
    const auto above = sandbox() / "user";
    std::filesystem::create_directories(above);
    const mode_t previous = ::umask(0);
    Sandbox::setHome(above / ".local/share/lirvane");
    ::umask(previous);
    for (const auto& p : {above / ".local", above / ".local/share", above / ".local/share/lirvane"})
        EXPECT_EQ(std::filesystem::status(p).permissions(), std::filesystem::perms::owner_all) << p;
    // A folder of the user's above, made before, is left as it is.
    EXPECT_EQ(std::filesystem::status(above).permissions() & std::filesystem::perms::others_all,
              std::filesystem::perms::others_read | std::filesystem::perms::others_exec);
    Sandbox::setHome(sandbox());
}

TEST_F(SupportTest, ConfigReadsFileThenEnvironmentThenOverrides) {
    {
        std::ofstream out(sandbox() / "config.json");
        out << R"({"service.baseURL": "https://file.example", "timeout": 15})";
    }
    Config::shared().reload();
    EXPECT_EQ(Config::shared().string("service.baseURL", "x"), "https://file.example");
    EXPECT_EQ(Config::shared().number("timeout", 0), 15);
    EXPECT_EQ(Config::shared().string("absent", "default"), "default");
    ::setenv("LIRVANE_SERVICE_BASEURL", "http://127.0.0.1:1", 1);
    EXPECT_EQ(Config::shared().string("service.baseURL", "x"), "http://127.0.0.1:1");
    Config::shared().set("service.baseURL", "http://override");
    EXPECT_EQ(Config::shared().string("service.baseURL", "x"), "http://override");
    ::unsetenv("LIRVANE_SERVICE_BASEURL");
}

// A secret handed in the environment is taken out of it: the programs the process starts do
// not inherit it, and it stays a setting of the process until the next reload.
TEST_F(SupportTest, ASettingTakenFromTheEnvironmentLeavesIt) {
    ::setenv("LIRVANE_STANDIN_OWNERKEY", "the-key", 1);
    const char* where = std::getenv("LIRVANE_STANDIN_OWNERKEY");
    Config::shared().takeFromEnvironment("standIn.ownerKey");
    EXPECT_EQ(std::getenv("LIRVANE_STANDIN_OWNERKEY"), nullptr);
    // Its bytes are gone from where they were, as from the environment /proc shows.
    EXPECT_EQ(std::string(where, 7), std::string(7, '\0'));
    EXPECT_EQ(Config::shared().optionalString("standIn.ownerKey"), "the-key");
    Config::shared().set("standIn.ownerKey", "set-in-process");
    EXPECT_EQ(Config::shared().optionalString("standIn.ownerKey"), "set-in-process");
    Config::shared().set("standIn.ownerKey", Json());
    EXPECT_EQ(Config::shared().optionalString("standIn.ownerKey"), "the-key");
    // Nothing in the environment: nothing taken, nothing changed.
    Config::shared().takeFromEnvironment("standIn.ownerKey");
    EXPECT_EQ(Config::shared().optionalString("standIn.ownerKey"), "the-key");
    Config::shared().reload();
    EXPECT_EQ(Config::shared().optionalString("standIn.ownerKey"), std::nullopt);
}

// A setting read on another thread while the environment changes: setenv may move the list getenv
// walks, so a change made through the settings waits for the reads in progress. Enough new names
// to make the list grow a few times over; the sanitizer builds see a read of freed memory.
TEST_F(SupportTest, TheEnvironmentChangesBetweenTheSettingsReads) {
    std::atomic<bool> done{false};
    std::atomic<int> reads{0};
    std::thread reader([&] {
        while (!done) {
            (void)Config::shared().optionalString("standIn.readWhileChanged");
            ++reads;
        }
    });
    constexpr int kNames = 400;
    for (int i = 0; i < kNames; ++i) {
        const std::string name = "LIRVANE_TEST_GROWN_" + std::to_string(i);
        Config::shared().changeEnvironment([&] { ::setenv(name.c_str(), "x", 1); });
    }
    Config::shared().changeEnvironment(
        [] { ::setenv("LIRVANE_STANDIN_READWHILECHANGED", "seen", 1); });
    while (reads < 2) {
    }
    EXPECT_EQ(Config::shared().optionalString("standIn.readWhileChanged"), "seen");
    for (int i = 0; i < kNames; ++i) {
        const std::string name = "LIRVANE_TEST_GROWN_" + std::to_string(i);
        Config::shared().changeEnvironment([&] { ::unsetenv(name.c_str()); });
    }
    Config::shared().changeEnvironment([] { ::unsetenv("LIRVANE_STANDIN_READWHILECHANGED"); });
    done = true;
    reader.join();
    EXPECT_EQ(Config::shared().optionalString("standIn.readWhileChanged"), std::nullopt);
}

// A sandbox is another user's when its folder is, or when it would be made where this user may
// not look or write (inside another user's folder); a place of this user's, or one to be made in
// a folder anyone may write in (as /tmp), is not.
TEST_F(SupportTest, ASandboxOfAnotherUserIsKnownWithoutTouchingIt) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "making another user's folders needs root";
    constexpr uid_t kOther = 54321;
    const auto root = sandbox().parent_path() / "users";
    const auto theirs = root / "theirs";
    const auto privateOfTheirs = root / "private";
    std::filesystem::create_directories(theirs / "sandbox");
    std::filesystem::create_directories(privateOfTheirs / "sandbox");
    const auto sticky = root / "sticky";
    std::filesystem::create_directories(sticky);
    std::filesystem::permissions(sticky,
                                 std::filesystem::perms::all | std::filesystem::perms::sticky_bit);
    for (const auto& path :
         {theirs, theirs / "sandbox", privateOfTheirs, privateOfTheirs / "sandbox", sticky})
        ASSERT_EQ(::chown(path.c_str(), kOther, kOther), 0) << path;
    std::filesystem::permissions(
        theirs, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                    std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                    std::filesystem::perms::others_exec);
    std::filesystem::permissions(privateOfTheirs, std::filesystem::perms::owner_all);
    // Root may look everywhere: what it may not is looked at as another user would, by owner.
    struct Case {
        std::filesystem::path home;
        bool anotherUsers;
    };
    const Case cases[] = {
        {sandbox(), false},
        {sandbox() / "not-yet/made", false},
        {theirs / "sandbox", true},
        {theirs / "not-yet", true},
        {privateOfTheirs / "sandbox", true},
        {sticky / "mine-to-make", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Sandbox::belongsToAnotherUser(c.home), c.anotherUsers) << c.home;
    EXPECT_FALSE(std::filesystem::exists(sandbox() / "not-yet"));
    std::filesystem::remove_all(root);
}

TEST_F(SupportTest, SettingsEndWithTheTest) {
    {
        std::ofstream out(sandbox() / "config.json");
        out << R"({"from.file": "yes"})";
    }
    Config::shared().reload();
    Config::shared().set("set.in.test", "yes");
    TearDown();
    EXPECT_TRUE(Config::shared().value("set.in.test").is_null());
    EXPECT_TRUE(Config::shared().value("from.file").is_null());
    SetUp();
}

TEST_F(SupportTest, PreferredLanguagesFromSettingOrEnvironment) {
    Config::shared().set("languages", Json::array({"ja-JP", "en-GB"}));
    EXPECT_EQ(Locale::preferredLanguages(), (std::vector<std::string>{"ja-JP", "en-GB"}));
    Config::shared().set("languages", nullptr);
    EXPECT_EQ(Locale::languageTagFromPosix("ja_JP.UTF-8"), "ja-JP");
    EXPECT_EQ(Locale::languageTagFromPosix("C"), "");
}

TEST_F(SupportTest, ErrorDescriptionFallsBackToTheGenericSentence) {
    Error plain("Lirvane", 400);
    EXPECT_EQ(plain.localizedDescription(),
              "The operation couldn\u2019t be completed. (Lirvane error 400.)");
    Error described("Lirvane", 0, {{kLocalizedDescriptionKey, "Try again."}});
    EXPECT_EQ(described.localizedDescription(), "Try again.");
    Error nonObject("X", 1, Json::array());
    EXPECT_TRUE(nonObject.userInfo().is_object());
}

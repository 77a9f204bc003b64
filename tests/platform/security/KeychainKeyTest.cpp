/*
 * Checks where the keychain's key is kept, in a Secret Service or in a private file beside the
 * store, and what happens when the key or the store cannot be read. The fixture builds keychains
 * over one folder with an in-memory service, and the tests then look at the files and at that
 * service directly. Three failures are kept apart: errSecIO for files that cannot be read for now,
 * errSecNotAvailable for a service that does not give the key, and errSecDecode for damage. Only
 * damage may set the store aside; after the other two its bytes must be unchanged.
 */
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>

#include <gtest/gtest.h>

#include "platform/security/Keychain.h"
#include "platform/security/KeychainKeySource.h"
#include "platform/security/KeychainStore.h"
#include "platform/security/SecretServiceKeychainKey.h"
#include "support/TestFixture.h"

using namespace security;
namespace fs = std::filesystem;

namespace {

// A Secret Service in memory: it can be reachable or not, unlocked or left locked.
class FakeSecretService : public KeychainKeySource {
  public:
    bool available = true;
    // Separate from `available`, because a locked service still answers isAvailable() with true,
    // yet load and save refuse.
    bool locked = false;
    std::map<fs::path, KeychainKey> keys;

    bool isAvailable() override { return available; }
    // Writes to `key` only when it returns Found. Unavailable says nothing about whether a key
    // exists, while Absent says that there is none, which the keychain reports as damage if a
    // store was already written with it.
    Status load(const fs::path& directory, KeychainKey& key) override {
        if (!available || locked)
            return Status::Unavailable;
        auto it = keys.find(directory);
        if (it == keys.end())
            return Status::Absent;
        key = it->second;
        return Status::Found;
    }
    long save(const fs::path& directory, const KeychainKey& key) override {
        if (!available || locked)
            return errSecNotAvailable;
        keys[directory] = key;
        return errSecSuccess;
    }
    long remove(const fs::path& directory) override {
        keys.erase(directory);
        return errSecSuccess;
    }
    // Changes nothing and reports success, so the kept key stays in the map.
    long setAside(const fs::path&, const std::string&) override { return errSecSuccess; }
    std::string description(const fs::path&) const override { return "the fake service"; }
};

// Lowers the limit of open files and uses every descriptor left, as a busy process would.
class DescriptorsUsedUp {
  public:
    DescriptorsUsedUp() {
        ::getrlimit(RLIMIT_NOFILE, &old_);
        // Only the soft limit is lowered. The hard one stays, so the process may raise the soft
        // limit again without privileges.
        rlimit lowered = old_;
        // At most 512 keeps the loop below short; a limit that is already lower is left alone.
        lowered.rlim_cur = std::min<rlim_t>(old_.rlim_cur, 512);
        ::setrlimit(RLIMIT_NOFILE, &lowered);
        for (;;) {
            // dup takes the lowest free descriptor and fails once none is left under the limit,
            // which ends the loop.
            int fd = ::dup(STDERR_FILENO);
            if (fd < 0)
                break;
            fds_.push_back(fd);
        }
    }
    // Gives the descriptors back, then the old limit; until then, opening another file in this
    // process fails.
    ~DescriptorsUsedUp() {
        for (int fd : fds_)
            ::close(fd);
        ::setrlimit(RLIMIT_NOFILE, &old_);
    }

  private:
    rlimit old_{};
    std::vector<int> fds_;
};

class KeychainKeyTest : public testsupport::Fixture {
  protected:
    // Shared with the keychains made by withService(), so a test can change its flags or look at
    // its keys from outside.
    std::shared_ptr<FakeSecretService> service = std::make_shared<FakeSecretService>();

    // Each call makes a new Keychain over the same folder, much like another start of the program.
    // fileOnly() passes no service, so its key lives in the private file.
    Keychain withService() { return Keychain(keychainDir(), service); }
    Keychain fileOnly() { return Keychain(keychainDir(), nullptr); }
    KeychainStore store() { return KeychainStore(keychainDir()); }

    // Sorted because directory order is unspecified. The search also finds numbered names such as
    // keychain.store.damaged-2.
    std::vector<std::string> damagedCopies() {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(keychainDir())) {
            auto name = entry.path().filename().string();
            if (name.find(".damaged") != std::string::npos)
                names.push_back(name);
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    // A file that cannot be opened reads as an empty string, without an error.
    static std::string readRaw(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static void writeRaw(const fs::path& path, const std::string& bytes) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << bytes;
    }
};

TEST_F(KeychainKeyTest, ConditionsThatStopReadingFailTheOperationAndChangeNothing) {
    // Each case is given the keychain's folder.
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> cause;
        std::function<void(const fs::path&)> undo;
    };
    static std::string savedKey;
    auto keyOf = [](const fs::path& dir) { return KeychainStore(dir).keyPath(); };
    // The file moves beside its place, and a link to it takes the place.
    auto replaceByLink = [](const fs::path& file) {
        // The link leads to the intact file, so a failure comes from the link itself and not from
        // lost content.
        fs::rename(file, file.string() + ".real");
        fs::create_symlink(file.string() + ".real", file);
    };
    auto restoreFromLink = [](const fs::path& file) {
        fs::remove(file);
        fs::rename(file.string() + ".real", file);
    };
    auto storeOf = [](const fs::path& dir) { return KeychainStore(dir).storePath(); };
    const Case cases[] = {
        {"the key file cannot be opened as a file",
         [&](const fs::path& dir) {
             // Kept before the file is removed, since undo has to write the same key back; another
             // key could not open the store.
             savedKey = readRaw(keyOf(dir));
             fs::remove(keyOf(dir));
             fs::create_directory(keyOf(dir));
         },
         [&](const fs::path& dir) {
             fs::remove(keyOf(dir));
             writeRaw(keyOf(dir), savedKey);
         }},
        {"the key file is a link", [&](const fs::path& dir) { replaceByLink(keyOf(dir)); },
         [&](const fs::path& dir) { restoreFromLink(keyOf(dir)); }},
        {"the store is a link", [&](const fs::path& dir) { replaceByLink(storeOf(dir)); },
         [&](const fs::path& dir) { restoreFromLink(storeOf(dir)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh folder for each case, so nothing of the last one is left; the setString below
        // then writes a new store and key.
        fs::remove_all(keychainDir());
        Keychain keychain = fileOnly();
        ASSERT_TRUE(keychain.setString("kept", "token", "Lirvane"));
        std::string before = readRaw(store().storePath());
        c.cause(keychainDir());

        foundation::Error error;
        EXPECT_FALSE(keychain.stringForAccount("token", "Lirvane", &error));
        EXPECT_EQ(error.code, errSecIO);
        EXPECT_FALSE(keychain.setString("new", "token", "Lirvane", &error));
        EXPECT_EQ(error.code, errSecIO);
        EXPECT_FALSE(keychain.deleteItem("token", "Lirvane", &error));
        EXPECT_EQ(error.code, errSecIO);
        EXPECT_TRUE(damagedCopies().empty());

        c.undo(keychainDir());
        EXPECT_EQ(readRaw(store().storePath()), before);
        // The same keychain object reads the item again, so a failure must not be remembered once
        // its cause is gone.
        EXPECT_EQ(keychain.stringForAccount("token", "Lirvane"), "kept");
    }
}

TEST_F(KeychainKeyTest, TooManyOpenFilesIsNotDamage) {
    Keychain keychain = fileOnly();
    ASSERT_TRUE(keychain.setString("kept", "token", "Lirvane"));
    std::string before = readRaw(store().storePath());
    {
        // The inner block frees the descriptors before the checks after it, which themselves open
        // the folder and the store.
        DescriptorsUsedUp busy;
        foundation::Error error;
        EXPECT_FALSE(keychain.stringForAccount("token", "Lirvane", &error));
        EXPECT_EQ(error.code, errSecIO);
        EXPECT_FALSE(keychain.setString("new", "token", "Lirvane", &error));
        EXPECT_EQ(error.code, errSecIO);
    }
    EXPECT_TRUE(damagedCopies().empty());
    EXPECT_EQ(readRaw(store().storePath()), before);
    EXPECT_EQ(keychain.stringForAccount("token", "Lirvane"), "kept");
}

TEST_F(KeychainKeyTest, EachDamagedStoreIsSetAsideUnderANameOfItsOwn) {
    Keychain keychain = fileOnly();
    // Round 0 leads to keychain.store.damaged, round 1 to the name ending in -2 and round 2 to the
    // one in -3, so no earlier copy is overwritten. Each setString must succeed although the round
    // before left a damaged store.
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(keychain.setString("v" + std::to_string(round), "token", "Lirvane"));
        std::string raw = readRaw(store().storePath());
        raw.back() ^= 0x01;  // the tag no longer matches
        writeRaw(store().storePath(), raw);
        foundation::Error error;
        EXPECT_FALSE(keychain.stringForAccount("token", "Lirvane", &error));
        EXPECT_EQ(error.code, errSecDecode);
    }
    ASSERT_TRUE(keychain.setString("fresh", "token", "Lirvane"));
    EXPECT_EQ(damagedCopies(),
              (std::vector<std::string>{"keychain.store.damaged", "keychain.store.damaged-2",
                                        "keychain.store.damaged-3"}));
    EXPECT_EQ(keychain.stringForAccount("token", "Lirvane"), "fresh");
}

TEST_F(KeychainKeyTest, AReachableSecretServiceKeepsTheKeyAndNoKeyFileIsWritten) {
    Keychain keychain = withService();
    // Before the first save the text only has to contain the service's name; at the end of the
    // test it must be exactly that name.
    EXPECT_NE(keychain.keyProtection().find("the fake service"), std::string::npos);
    ASSERT_TRUE(keychain.setString("secret", "token", "Lirvane"));
    EXPECT_EQ(service->keys.count(keychainDir()), 1u);
    EXPECT_FALSE(fs::exists(store().keyPath()));
    EXPECT_TRUE(fs::exists(store().secretServiceMarkerPath()));
    EXPECT_EQ(keychain.stringForAccount("token", "Lirvane"), "secret");
    EXPECT_EQ(keychain.keyProtection(), "the fake service");
}

TEST_F(KeychainKeyTest, WithoutTheSecretServiceTheKeyGoesIntoAPrivateFile) {
    service->available = false;
    Keychain keychain = withService();
    ASSERT_TRUE(keychain.setString("secret", "token", "Lirvane"));
    EXPECT_TRUE(service->keys.empty());
    EXPECT_TRUE(fs::exists(store().keyPath()));
    EXPECT_FALSE(fs::exists(store().secretServiceMarkerPath()));
    EXPECT_NE(keychain.keyProtection().find("keychain.key"), std::string::npos);
    EXPECT_EQ(keychain.stringForAccount("token", "Lirvane"), "secret");
}

TEST_F(KeychainKeyTest, AKeyFileMovesIntoTheSecretServiceOnceItAnswers) {
    service->available = false;
    ASSERT_TRUE(withService().setString("first", "a", "s"));
    ASSERT_TRUE(fs::exists(store().keyPath()));
    service->available = true;
    // A second keychain finds the key file left by the first. The file is checked only after a
    // write, so this test does not require a read alone to move the key. The older item must still
    // open afterwards.
    Keychain keychain = withService();
    EXPECT_EQ(keychain.stringForAccount("a", "s"), "first");
    ASSERT_TRUE(keychain.setString("second", "b", "s"));
    EXPECT_FALSE(fs::exists(store().keyPath()));
    EXPECT_TRUE(fs::exists(store().secretServiceMarkerPath()));
    EXPECT_EQ(keychain.stringForAccount("a", "s"), "first");
    EXPECT_EQ(keychain.stringForAccount("b", "s"), "second");
}

TEST_F(KeychainKeyTest, ALockedOrUnreachableServiceIsNotDamage) {
    ASSERT_TRUE(withService().setString("kept", "token", "Lirvane"));
    std::string before = readRaw(store().storePath());
    struct Case {
        const char* name;
        std::function<void(FakeSecretService&)> make;
        bool useService;
    };
    const Case cases[] = {
        {"locked", [](FakeSecretService& s) { s.locked = true; }, true},
        {"unreachable", [](FakeSecretService& s) { s.available = false; }, true},
        {"not used by this run", [](FakeSecretService&) {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case alters its own copy, which still holds the key; the original stays reachable
        // for the last check.
        auto copy = std::make_shared<FakeSecretService>(*service);
        c.make(*copy);
        Keychain keychain(keychainDir(), c.useService ? copy : nullptr);
        foundation::Error error;
        EXPECT_FALSE(keychain.stringForAccount("token", "Lirvane", &error));
        EXPECT_EQ(error.code, errSecNotAvailable);
        EXPECT_FALSE(keychain.setString("new", "token", "Lirvane", &error));
        EXPECT_EQ(error.code, errSecNotAvailable);
        EXPECT_TRUE(damagedCopies().empty());
        // A fallback to a key file would make a second key, which could not open the store already
        // written.
        EXPECT_FALSE(fs::exists(store().keyPath()));
        EXPECT_EQ(readRaw(store().storePath()), before);
    }
    EXPECT_EQ(withService().stringForAccount("token", "Lirvane"), "kept");
}

TEST_F(KeychainKeyTest, AKeyGoneFromTheServiceIsDamageAndANewKeyIsKeptThere) {
    ASSERT_TRUE(withService().setString("lost", "token", "Lirvane"));
    // The service still answers, but load now returns Absent. Unlike a locked service, this means
    // that the key is gone and the store cannot be read again.
    service->keys.clear();
    Keychain keychain = withService();
    foundation::Error error;
    EXPECT_FALSE(keychain.stringForAccount("token", "Lirvane", &error));
    EXPECT_EQ(error.code, errSecDecode);
    ASSERT_TRUE(keychain.setString("fresh", "token", "Lirvane"));
    EXPECT_EQ(damagedCopies(), std::vector<std::string>{"keychain.store.damaged"});
    EXPECT_EQ(service->keys.count(keychainDir()), 1u);
    EXPECT_FALSE(fs::exists(store().keyPath()));
    EXPECT_EQ(keychain.stringForAccount("token", "Lirvane"), "fresh");
}

TEST_F(KeychainKeyTest, TheEnvironmentCanKeepKeysOutOfTheSecretService) {
    ::setenv("LIRVANE_KEYCHAIN_KEY", "file", 1);
    // Null is also what fileOnly() passes, so the key then stays in the file. The variable belongs
    // to the whole process and is removed before the second check.
    EXPECT_EQ(Keychain::defaultSecretService(), nullptr);
    ::unsetenv("LIRVANE_KEYCHAIN_KEY");
    EXPECT_EQ(Keychain::defaultSecretService(), SecretServiceKeychainKey::shared());
}

TEST_F(KeychainKeyTest, WithoutASessionBusTheSecretServiceIsNotAvailable) {
    auto runtime = keychainDir().parent_path() / "runtime";
    // An empty folder, so that no bus socket is found through XDG_RUNTIME_DIR either.
    fs::create_directories(runtime);
    std::optional<std::string> bus;
    // Copied into a string, since the pointer from getenv may no longer be valid after the
    // environment changes.
    if (const char* value = std::getenv("DBUS_SESSION_BUS_ADDRESS"))
        bus = value;
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    EXPECT_FALSE(SecretServiceKeychainKey::hasSessionBus());
    SecretServiceKeychainKey secretService;
    EXPECT_FALSE(secretService.isAvailable());
    KeychainKey key{};
    EXPECT_EQ(secretService.load(keychainDir(), key), KeychainKeySource::Status::Unavailable);
    EXPECT_EQ(secretService.save(keychainDir(), key), errSecNotAvailable);
    // So the keychain keeps its key in the private file.
    auto real = std::make_shared<SecretServiceKeychainKey>();
    Keychain keychain(keychainDir(), real);
    ASSERT_TRUE(keychain.setString("v", "a", "s"));
    EXPECT_TRUE(fs::exists(store().keyPath()));
    if (bus)
        ::setenv("DBUS_SESSION_BUS_ADDRESS", bus->c_str(), 1);
}

TEST_F(KeychainKeyTest, WithoutAHomeThereIsNoKeychainFolder) {
    ::unsetenv("LIRVANE_KEYCHAIN_DIR");
    std::optional<std::string> home;
    std::optional<std::string> config;
    if (const char* value = std::getenv("HOME"))
        home = value;
    if (const char* value = std::getenv("XDG_CONFIG_HOME"))
        config = value;
    ::unsetenv("XDG_CONFIG_HOME");
    ::unsetenv("HOME");
    // With HOME and XDG_CONFIG_HOME both gone there is no base to build a path on, and an empty
    // path is how callers learn this.
    EXPECT_TRUE(Keychain::legacyDirectory().empty());
    // Never the current folder.
    EXPECT_TRUE(Keychain::defaultDirectory().empty());
    if (home)
        ::setenv("HOME", home->c_str(), 1);
    if (config)
        ::setenv("XDG_CONFIG_HOME", config->c_str(), 1);
}

}  // namespace

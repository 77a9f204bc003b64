/*
 * Drives the shared Keychain through adds, updates, searches and deletes, and checks both the
 * returned values or errors and the files those calls leave on disk. Tests reach the store and key
 * file through paths taken from KeychainStore, so they can read the sealed bytes or damage them
 * between two calls. Results come back through the return value, with the reason for a failure in
 * an optional Error whose code is an OSStatus. The fixture's folder and manual clock are shared
 * state: dates move only when a test advances the clock, and a second Keychain on the same folder
 * has to see the same items.
 */
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <thread>

#include <gtest/gtest.h>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/Shared.h"
#include "platform/security/Base64.h"
#include "platform/security/Keychain.h"
#include "platform/security/KeychainStore.h"
#include "support/TestFixture.h"

using namespace security;
namespace fs = std::filesystem;

namespace {

// The helpers are public because the damage functions further down call them through a
// KeychainTest reference, which protected access from a derived test class would not allow.
class KeychainTest : public testsupport::Fixture {
  public:
    // Asks for the shared instance on every call, so a test that resets the shared instances
    // reaches the current one afterwards and not an earlier reference.
    Keychain& keychain() { return Keychain::shared(); }

    // Reads in binary so no byte is translated. A file that cannot be opened gives an empty
    // string, not a failure, so callers that index into the result need the store to exist.
    std::string readRaw(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // Replaces the whole content. The stream is closed on return, so the next keychain call finds
    // the new bytes in the file.
    void writeRaw(const fs::path& path, const std::string& bytes) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << bytes;
    }

    // Keeps only the nine permission bits, so the file type that st_mode also carries does not
    // disturb a comparison with 0700 or 0600. If stat fails, the expectation reports the path and
    // the zeroed struct gives 0.
    static unsigned mode(const fs::path& path) {
        struct stat info {};
        EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
        return info.st_mode & 0777;
    }

    // Both paths are asked of a temporary KeychainStore, so the damage tests follow the store's
    // own naming.
    fs::path storeFile() { return KeychainStore(keychainDir()).storePath(); }
    fs::path keyFile() { return KeychainStore(keychainDir()).keyPath(); }
};

}  // namespace

TEST_F(KeychainTest, FollowsTheFolderOfTheEnvironment) {
    EXPECT_EQ(keychain().directory(), keychainDir());
    EXPECT_EQ(Keychain::defaultDirectory(), keychainDir());
}

TEST_F(KeychainTest, ReadOfAMissingItemIsAbsent) {
    foundation::Error error;
    // The optional is empty for a missing item, and the Error tells this apart from a store that
    // could not be opened.
    EXPECT_FALSE(keychain().stringForAccount("token", "Lirvane", &error));
    EXPECT_EQ(error.domain, foundation::kOSStatusErrorDomain);
    EXPECT_EQ(error.code, errSecItemNotFound);
    // Reading creates nothing.
    EXPECT_FALSE(fs::exists(storeFile()));
    EXPECT_FALSE(fs::exists(keyFile()));
}

TEST_F(KeychainTest, WriteAddsThenUpdates) {
    ASSERT_TRUE(keychain().setString("first", "token", "Lirvane"));
    // Fields left out of a query do not narrow it: a query by service alone matches whatever the
    // account is.
    auto added = keychain().find({.service = "Lirvane", .account = "token"});
    ASSERT_TRUE(added);
    EXPECT_EQ(added->itemClass, kSecClassGenericPassword);
    EXPECT_EQ(added->accessible, kSecAttrAccessibleAfterFirstUnlock);
    // No time has been advanced yet, so both dates must equal the manual clock's start.
    EXPECT_EQ(added->creationDate, foundation::Clock::kManualStart);
    EXPECT_EQ(added->modificationDate, foundation::Clock::kManualStart);

    advance(60);
    ASSERT_TRUE(keychain().setString("second", "token", "Lirvane"));
    EXPECT_EQ(keychain().stringForAccount("token", "Lirvane"), "second");
    auto updated = keychain().search({.service = "Lirvane"});
    // A single match shows that the second write changed the item in place. Its creation date
    // stays at the start while the modification date moves by the 60 seconds advanced above.
    ASSERT_EQ(updated.size(), 1u);
    EXPECT_EQ(updated[0].creationDate, foundation::Clock::kManualStart);
    EXPECT_EQ(updated[0].modificationDate, foundation::Clock::kManualStart + 60);
}

TEST_F(KeychainTest, WriteMakesAnExistingItemAccessibleAfterFirstUnlock) {
    KeychainItem item;
    item.service = "Lirvane";
    item.account = "identifier";
    item.data = toBytes("123");
    ASSERT_TRUE(keychain().add(item));
    // The item was added without naming an accessibility, so this is the default of KeychainItem.
    // The setString below must change it along with the data.
    EXPECT_EQ(keychain().find({.account = "identifier"})->accessible,
              kSecAttrAccessibleWhenUnlocked);
    ASSERT_TRUE(keychain().setString("124", "identifier", "Lirvane"));
    EXPECT_EQ(keychain().find({.account = "identifier"})->accessible,
              kSecAttrAccessibleAfterFirstUnlock);
}

TEST_F(KeychainTest, ItemsAreKeyedByServiceAndAccount) {
    ASSERT_TRUE(keychain().setString("a", "token", "Lirvane"));
    ASSERT_TRUE(keychain().setString("b", "token", "LirvaneIDS"));
    ASSERT_TRUE(keychain().setString("c", "other", "Lirvane"));
    EXPECT_EQ(keychain().stringForAccount("token", "Lirvane"), "a");
    EXPECT_EQ(keychain().stringForAccount("token", "LirvaneIDS"), "b");
    EXPECT_EQ(keychain().stringForAccount("other", "Lirvane"), "c");
    // Both the account and the service exist, but not together, so a lookup matching either half
    // alone would wrongly find an item here.
    EXPECT_FALSE(keychain().stringForAccount("other", "LirvaneIDS"));
}

TEST_F(KeychainTest, BinaryDataAndTextThatIsNotUTF8) {
    // The zero byte checks that data is not cut as a C string would be. The 0xff can never occur
    // in UTF-8, so the same item reads back as data but not as text.
    Bytes bytes = {0x00, 0xff, 0xfe, 0x41};
    ASSERT_TRUE(keychain().setData(bytes, "blob", "svc"));
    EXPECT_EQ(keychain().dataForAccount("blob", "svc"), bytes);
    foundation::Error error;
    EXPECT_FALSE(keychain().stringForAccount("blob", "svc", &error));
    EXPECT_EQ(error.code, errSecDecode);
    // Overlong form, surrogate, beyond U+10FFFF, cut sequence.
    for (const char* bad : {"\xc0\x80", "\xed\xa0\x80", "\xf4\x90\x80\x80", "ab\xe6\x97"}) {
        // Each round overwrites the same item. By the rules of UTF-8, ed a0 80 would give U+D800
        // and f4 90 80 80 would give U+110000, one past the last code point, so a check of lead
        // and continuation bytes alone would let them through.
        ASSERT_TRUE(keychain().setData(toBytes(bad), "bad", "svc"));
        EXPECT_FALSE(keychain().stringForAccount("bad", "svc")) << bad;
    }
    // A four-byte sequence within range must still pass, so the decoder cannot simply refuse the
    // longer forms.
    ASSERT_TRUE(keychain().setString("日本語 ✓ \xf0\x9f\x93\xb7", "text", "svc"));
    EXPECT_EQ(keychain().stringForAccount("text", "svc"), "日本語 ✓ \xf0\x9f\x93\xb7");
    ASSERT_TRUE(keychain().setString("日本語 ✓", "text", "svc"));
    EXPECT_EQ(keychain().stringForAccount("text", "svc"), "日本語 ✓");
    ASSERT_TRUE(keychain().setString("", "empty", "svc"));
    // An empty value is a kept item: the optional holds "", which differs from the empty optional
    // of a missing account.
    EXPECT_EQ(keychain().stringForAccount("empty", "svc"), "");
}

TEST_F(KeychainTest, DeleteSucceedsOnlyWhenAnItemWasDeleted) {
    ASSERT_TRUE(keychain().setString("x", "mailPassword", "Lirvane"));
    ASSERT_TRUE(keychain().setString("y", "mailAddress", "Lirvane"));
    EXPECT_TRUE(keychain().deleteItem("mailPassword", "Lirvane"));
    EXPECT_FALSE(keychain().stringForAccount("mailPassword", "Lirvane"));
    EXPECT_EQ(keychain().stringForAccount("mailAddress", "Lirvane"), "y");

    foundation::Error error;
    // The item went with the first delete, so a repeated delete reports errSecItemNotFound and
    // does not count as success.
    EXPECT_FALSE(keychain().deleteItem("mailPassword", "Lirvane", &error));
    EXPECT_EQ(error.code, errSecItemNotFound);
    EXPECT_FALSE(keychain().deleteItem("lirvanePassword", "Lirvane"));
}

TEST_F(KeychainTest, LookupByAccountOnlyNeverMatchesAnotherAccount) {
    ASSERT_TRUE(keychain().setString("someone else", "deviceToken", "Lirvane"));
    ASSERT_TRUE(keychain().setString("1", "level", "Lirvane"));
    foundation::Error error;
    // Two other items are present, so a lookup that fell back to the first item in the store would
    // show up here.
    EXPECT_FALSE(keychain().find({.account = "KVTUserLogVendorUUIDIdentifier"}, &error));
    EXPECT_EQ(error.code, errSecItemNotFound);

    KeychainItem device;
    device.account = "KVTUserLogVendorUUIDIdentifier";
    device.accessible = kSecAttrAccessibleAfterFirstUnlock;
    device.data = toBytes("3F2504E0-4F89-11D3-9A0C-0305E82C3301");
    ASSERT_TRUE(keychain().add(device));
    auto found = keychain().find({.account = "KVTUserLogVendorUUIDIdentifier"});
    ASSERT_TRUE(found);
    EXPECT_EQ(found->account, "KVTUserLogVendorUUIDIdentifier");
    // A service that was not given stays empty and is not filled in by add().
    EXPECT_EQ(found->service, "");
    EXPECT_EQ(found->data, device.data);
}

TEST_F(KeychainTest, AddRejectsDuplicatesAndBadAttributes) {
    KeychainItem item;
    item.service = "LRVAccountManager";
    item.account = "keychainVersion";
    item.accessible = kSecAttrAccessibleAfterFirstUnlock;
    item.data = toBytes("2.5.0");
    ASSERT_TRUE(keychain().add(item));

    struct Case {
        const char* name;
        KeychainItem item;
        long status;
    };
    // Each variant below also gets an account of its own. With the original account it could be
    // refused as a duplicate, and the attribute under test would not be what is proved.
    KeychainItem otherClass = item;
    otherClass.itemClass = "inet";
    otherClass.account = "x";
    KeychainItem badAccessibility = item;
    badAccessibility.account = "y";
    badAccessibility.accessible = "Sometimes";
    KeychainItem binaryAccount = item;
    binaryAccount.account = "\xff\xfe";
    const Case cases[] = {
        {"duplicate", item, errSecDuplicateItem},
        {"account not UTF-8", binaryAccount, errSecParam},
        {"other class", otherClass, errSecParam},
        {"unknown accessibility", badAccessibility, errSecParam},
    };
    for (const auto& c : cases) {
        foundation::Error error;
        EXPECT_FALSE(keychain().add(c.item, &error)) << c.name;
        EXPECT_EQ(error.domain, foundation::kOSStatusErrorDomain) << c.name;
        EXPECT_EQ(error.code, c.status) << c.name;
    }
    // An empty query matches every item, so a count of one shows that none of the refused adds
    // left anything behind.
    EXPECT_EQ(keychain().search({}).size(), 1u);
    foundation::Error error;
    // The account is checked on the setString path too: \xc3 opens a two-byte sequence whose
    // second byte is absent.
    EXPECT_FALSE(keychain().setString("v", "\xc3", "svc", &error));
    EXPECT_EQ(error.code, errSecParam);
}

TEST_F(KeychainTest, SearchReturnsTheItemsOfOneServiceWithAttributesAndData) {
    KeychainItem a;
    a.accessGroup = "group.lirvane";
    a.service = "Lirvane";
    a.account = "token";
    a.accessible = kSecAttrAccessibleWhenUnlocked;
    a.data = toBytes("t");
    KeychainItem b = a;
    b.account = "identifier";
    b.accessible = kSecAttrAccessibleAfterFirstUnlock;
    b.data = toBytes("42");
    // Same account as the first item but another service, so the search below has something to
    // leave out.
    KeychainItem c = a;
    c.service = "LirvaneIDS";
    for (const auto* item : {&a, &b, &c})
        ASSERT_TRUE(keychain().add(*item));

    auto found = keychain().search({.itemClass = kSecClassGenericPassword, .service = "Lirvane"});
    ASSERT_EQ(found.size(), 2u);
    // Results are expected in the order the items were added. Sorting by account would put
    // "identifier" before "token" and fail here.
    EXPECT_EQ(found[0].account, "token");
    EXPECT_EQ(found[0].accessGroup, "group.lirvane");
    EXPECT_EQ(found[0].accessible, kSecAttrAccessibleWhenUnlocked);
    EXPECT_EQ(found[0].data, toBytes("t"));
    EXPECT_EQ(found[1].account, "identifier");
    EXPECT_EQ(found[1].data, toBytes("42"));

    foundation::Error error;
    EXPECT_TRUE(keychain().search({.service = "Nothing"}, &error).empty());
    // A search without matches returns an empty vector and still sets an error, so a caller can
    // tell it from a damaged store by the code.
    EXPECT_EQ(error.code, errSecItemNotFound);
    EXPECT_TRUE(keychain().search({.itemClass = "inet"}).empty());
}

TEST_F(KeychainTest, UpdateByClassAccessGroupServiceAndAccount) {
    KeychainItem item;
    item.accessGroup = "group.lirvane";
    item.service = "Lirvane";
    item.account = "token";
    item.accessible = kSecAttrAccessibleWhenUnlocked;
    item.data = toBytes("t");
    ASSERT_TRUE(keychain().add(item));
    // Differs from the first item by service alone, which catches an update that ignores that part
    // of the query.
    KeychainItem other = item;
    other.service = "LirvaneIDS";
    ASSERT_TRUE(keychain().add(other));

    advance(5);
    // Filled by position: class, access group, service, account. Reordering the fields of
    // KeychainQuery would silently change what this asks for.
    KeychainQuery query{kSecClassGenericPassword, "group.lirvane", "Lirvane", "token"};
    KeychainChanges changes;
    changes.accessible = kSecAttrAccessibleAfterFirstUnlock;
    // The data is the same as before. The update still counts as a modification, so the date
    // checked below moves by five seconds.
    changes.data = toBytes("t");
    ASSERT_TRUE(keychain().update(query, changes));
    auto updated = keychain().find(query);
    ASSERT_TRUE(updated);
    EXPECT_EQ(updated->accessible, kSecAttrAccessibleAfterFirstUnlock);
    EXPECT_EQ(updated->creationDate, foundation::Clock::kManualStart);
    EXPECT_EQ(updated->modificationDate, foundation::Clock::kManualStart + 5);
    // The item of the other service is untouched.
    EXPECT_EQ(keychain().find({.service = "LirvaneIDS"})->accessible,
              kSecAttrAccessibleWhenUnlocked);

    foundation::Error error;
    KeychainQuery wrongGroup = query;
    wrongGroup.accessGroup = "another.group";
    EXPECT_FALSE(keychain().update(wrongGroup, changes, &error));
    EXPECT_EQ(error.code, errSecItemNotFound);

    // Moving the item to this service would give it the same group, service and account as the
    // other one. The update must fail as a whole, which the count of two below confirms.
    KeychainChanges collide;
    collide.service = "LirvaneIDS";
    EXPECT_FALSE(keychain().update(query, collide, &error));
    EXPECT_EQ(error.code, errSecDuplicateItem);
    EXPECT_EQ(keychain().search({.account = "token"}).size(), 2u);

    KeychainChanges bad;
    bad.accessible = "Sometimes";
    EXPECT_FALSE(keychain().update(query, bad, &error));
    EXPECT_EQ(error.code, errSecParam);
}

TEST_F(KeychainTest, RemoveByQueryDeletesEveryMatch) {
    ASSERT_TRUE(keychain().setString("1", "a", "Lirvane"));
    ASSERT_TRUE(keychain().setString("2", "b", "Lirvane"));
    ASSERT_TRUE(keychain().setString("3", "a", "LirvaneIDS"));
    // One call takes both "Lirvane" items and leaves the one of the other service. The same call
    // again matches nothing and must fail.
    EXPECT_TRUE(keychain().remove({.service = "Lirvane"}));
    EXPECT_EQ(keychain().search({}).size(), 1u);
    foundation::Error error;
    EXPECT_FALSE(keychain().remove({.service = "Lirvane"}, &error));
    EXPECT_EQ(error.code, errSecItemNotFound);
}

TEST_F(KeychainTest, SurvivesRemovingTheSandbox) {
    ASSERT_TRUE(keychain().setString("3F2504E0", "uuid", "Lirvane"));
    fs::remove_all(sandbox());
    // A new home stands for a reinstalled app. The keychain folder is not under the removed
    // sandbox, so the item must still be found once the shared instances are reset.
    foundation::Sandbox::setHome(sandbox().parent_path() / "reinstalled");
    foundation::resetSharedInstances();
    EXPECT_EQ(keychain().stringForAccount("uuid", "Lirvane"), "3F2504E0");
}

TEST_F(KeychainTest, FilesArePrivateAndHoldNoSecretInClear) {
    const std::string secret = "twitter-token-secret-Zq81";
    ASSERT_TRUE(keychain().setString(secret, "twitterTokenSecret", "Lirvane"));
    EXPECT_EQ(mode(keychainDir()), 0700u);
    EXPECT_EQ(mode(storeFile()), 0600u);
    EXPECT_EQ(mode(keyFile()), 0600u);
    // The key is stored as exactly 32 bytes, with no header or text encoding around it.
    EXPECT_EQ(fs::file_size(keyFile()), 32u);

    std::string raw = readRaw(storeFile());
    EXPECT_EQ(raw.find(secret), std::string::npos);
    EXPECT_EQ(raw.find("twitterTokenSecret"), std::string::npos);
    // Item data is written as Base64 inside the document, so looking for the plain secret alone
    // would miss a document stored unsealed.
    EXPECT_EQ(raw.find(Base64::encode(secret)), std::string::npos);
    // No temporary files are left behind.
    for (const auto& entry : fs::directory_iterator(keychainDir())) {
        auto name = entry.path().filename().string();
        // The lock file may remain beside the store and key; any other name fails the test.
        EXPECT_TRUE(name == "keychain.store" || name == "keychain.key" || name == "keychain.lock")
            << name;
    }
}

TEST_F(KeychainTest, EveryWriteSealsWithAFreshNonce) {
    ASSERT_TRUE(keychain().setString("same", "a", "s"));
    std::string first = readRaw(storeFile());
    // Same value and no time advanced, so the document to seal is the same and the sizes match.
    // Only a new nonce can make the two files differ.
    ASSERT_TRUE(keychain().setString("same", "a", "s"));
    std::string second = readRaw(storeFile());
    EXPECT_EQ(first.size(), second.size());
    EXPECT_NE(first, second);
}

TEST_F(KeychainTest, DamagedStoreReadsAsEmptyWithAnErrorAndCanBeWrittenAgain) {
    struct Case {
        const char* name;
        // Takes the fixture as a parameter because the table's functions capture nothing.
        std::function<void(KeychainTest&)> damage;
    };
    const Case cases[] = {
        {"flipped byte",
         [](KeychainTest& t) {
             std::string raw = t.readRaw(t.storeFile());
             // With 17 bytes of header and nonce in front and a 16-byte tag behind, the middle
             // byte falls in the sealed document. For a 100-byte file that is offset 50, between
             // 17 and 83.
             raw[raw.size() / 2] ^= 0x20;
             t.writeRaw(t.storeFile(), raw);
         }},
        {"flipped tag",
         [](KeychainTest& t) {
             std::string raw = t.readRaw(t.storeFile());
             raw.back() ^= 0x01;
             t.writeRaw(t.storeFile(), raw);
         }},
        {"truncated",
         [](KeychainTest& t) {
             std::string raw = t.readRaw(t.storeFile());
             // Ten bytes end inside the nonce, which runs from offset 5 to 16, so there is neither
             // a document nor a tag to open.
             t.writeRaw(t.storeFile(), raw.substr(0, 10));
         }},
        {"empty", [](KeychainTest& t) { t.writeRaw(t.storeFile(), ""); }},
        {"garbage", [](KeychainTest& t) { t.writeRaw(t.storeFile(), std::string(500, 'G')); }},
        {"key removed", [](KeychainTest& t) { fs::remove(t.keyFile()); }},
        {"key replaced", [](KeychainTest& t) { t.writeRaw(t.keyFile(), std::string(32, '\x07')); }},
        {"key truncated", [](KeychainTest& t) { t.writeRaw(t.keyFile(), "short"); }},
        {"store is a folder",
         [](KeychainTest& t) {
             // The file has to go first, since a folder cannot be created under a name that is
             // taken.
             fs::remove(t.storeFile());
             fs::create_directory(t.storeFile());
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each case from nothing. A ".damaged" file left by the previous case would
        // otherwise satisfy the check below without this store having been set aside.
        fs::remove_all(keychainDir());
        ASSERT_TRUE(keychain().setString("secret", "token", "Lirvane"));
        c.damage(*this);

        foundation::Error error;
        EXPECT_FALSE(keychain().stringForAccount("token", "Lirvane", &error));
        EXPECT_EQ(error.domain, foundation::kOSStatusErrorDomain);
        // The exact code is left open, since a broken store, a missing key and a folder need not
        // fail with the same status.
        EXPECT_NE(error.code, errSecSuccess);
        EXPECT_TRUE(keychain().search({}).empty());

        // The store is set aside and new items are kept.
        foundation::Error writeError;
        bool written = keychain().setString("fresh", "token", "Lirvane", &writeError);
        if (std::string(c.name) == "store is a folder") {
            // A folder in the store's place cannot be replaced by a file.
            EXPECT_FALSE(written);
            // The remaining checks need a store that was written, so they do not apply to this
            // case.
            continue;
        }
        EXPECT_TRUE(written) << writeError.code;
        EXPECT_TRUE(fs::exists(storeFile().string() + ".damaged"));
        EXPECT_EQ(keychain().stringForAccount("token", "Lirvane"), "fresh");
        // Only the fresh item is there: nothing of the damaged store is carried over.
        EXPECT_EQ(keychain().search({}).size(), 1u);
    }
}

TEST_F(KeychainTest, AnotherKeychainOnTheSameFolderSeesTheItems) {
    // Both keychains stay alive through the test, so neither may answer from a copy it read before
    // the other one wrote.
    Keychain other(keychainDir());
    ASSERT_TRUE(keychain().setString("v", "a", "s"));
    EXPECT_EQ(other.stringForAccount("a", "s"), "v");
    ASSERT_TRUE(other.setString("w", "a", "s"));
    EXPECT_EQ(keychain().stringForAccount("a", "s"), "w");
}

TEST_F(KeychainTest, AFixedFolderIgnoresTheEnvironment) {
    auto folder = keychainDir().parent_path() / "fixed";
    Keychain fixed(folder);
    ASSERT_TRUE(fixed.setString("v", "a", "s"));
    EXPECT_EQ(fixed.directory(), folder);
    // The shared keychain still looks in the environment's folder, so an item written to the fixed
    // one must not appear there.
    EXPECT_FALSE(keychain().stringForAccount("a", "s"));
    EXPECT_TRUE(fs::exists(folder / "keychain.store"));
}

TEST_F(KeychainTest, ConcurrentWritersLoseNoItem) {
    // Two writers share one Keychain and the third uses its own on the same folder, so writes must
    // be serialized between threads and between instances. A save made from a list read before
    // another writer's save would drop that writer's item.
    Keychain other(keychainDir());
    auto writer = [](Keychain& keychain, const std::string& prefix) {
        for (int i = 0; i < 20; ++i) {
            EXPECT_TRUE(keychain.setString(std::to_string(i), prefix + std::to_string(i), "s"));
        }
    };
    std::thread a(writer, std::ref(keychain()), "a");
    std::thread b(writer, std::ref(keychain()), "b");
    std::thread c(writer, std::ref(other), "c");
    a.join();
    b.join();
    c.join();
    // Three writers of 20 items each, with prefixes that keep their accounts apart, make 60. A
    // smaller count means a write was lost.
    EXPECT_EQ(keychain().search({.service = "s"}).size(), 60u);
}

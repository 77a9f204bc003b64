// A keychain kept by an earlier build opens with this one: the store's layout (magic and
// version, nonce, sealed document, tag, the header bound as associated data) and the key
// file's are the user's data, not a detail of the cipher library underneath.

#include <cstdio>

#include <gtest/gtest.h>

#include "platform/security/KeychainStore.h"
#include "support/Fixtures.h"
#include "support/TestFixture.h"

using namespace security;
namespace fs = std::filesystem;

namespace {

class KeychainStoreFormatTest : public testsupport::Fixture {
  protected:
    // The fixture's store and key file, copied into the test's keychain folder as the
    // keychain keeps them (0600 in a 0700 folder).
    void copyFixture() {
        fs::create_directories(keychainDir());
        fs::permissions(keychainDir(), fs::perms::owner_all);
        for (const char* name : {"keychain.store", "keychain.key"}) {
            fs::copy_file(testsupport::fixturePath(fs::path("keychain") / name),
                          keychainDir() / name, fs::copy_options::overwrite_existing);
            fs::permissions(keychainDir() / name, fs::perms::owner_read | fs::perms::owner_write);
        }
    }

    // The items the fixture was sealed with.
    static std::vector<KeychainItem> fixtureItems() {
        std::vector<KeychainItem> items(2);
        items[0].service = "Lirvane";
        items[0].account = "token";
        items[0].accessible = kSecAttrAccessibleAfterFirstUnlock;
        items[0].creationDate = 1700000000;
        items[0].modificationDate = 1700000060.5;
        items[0].data = Bytes{'s', 'e', 'c', 'r', 'e', 't', 0, 0xff, 0x80};
        items[1].accessGroup = "group.lirvane";
        items[1].service = "Twitter";
        items[1].account = "\xe3\x81\x82 member";
        items[1].accessible = kSecAttrAccessibleWhenUnlocked;
        items[1].creationDate = 1600000000;
        items[1].modificationDate = 1600000000;
        return items;
    }
};

}  // namespace

TEST_F(KeychainStoreFormatTest, AStoreAndKeyFileKeptBeforeOpenWithTheirItems) {
    copyFixture();
    const auto contents = KeychainStore(keychainDir()).load();
    EXPECT_EQ(contents.status, errSecSuccess);
    EXPECT_EQ(contents.items, fixtureItems());
}

TEST_F(KeychainStoreFormatTest, AStoreKeptBeforeTakesNewItemsUnderItsKey) {
    copyFixture();
    const auto key = testsupport::fileBytes(keychainDir() / "keychain.key");
    auto items = fixtureItems();
    items[1].data = toBytes("changed");
    ASSERT_EQ(KeychainStore(keychainDir()).save(items), errSecSuccess);
    EXPECT_EQ(testsupport::fileBytes(keychainDir() / "keychain.key"), key);
    const auto contents = KeychainStore(keychainDir()).load();
    EXPECT_EQ(contents.status, errSecSuccess);
    EXPECT_EQ(contents.items, items);
}

// Every part of the sealed file is checked: the header (bound as associated data), the
// nonce, the sealed document and the tag.
TEST_F(KeychainStoreFormatTest, AnAlteredByteAnywhereInTheStoreOpensNothing) {
    copyFixture();
    const fs::path store = keychainDir() / "keychain.store";
    const auto original = testsupport::fileBytes(store);
    ASSERT_FALSE(original.empty());
    // The magic, the version, the nonce's first and last bytes, the document's first byte,
    // the tag's first and last bytes.
    const std::size_t last = original.size() - 1;
    for (std::size_t at : {std::size_t(0), std::size_t(4), std::size_t(5), std::size_t(16),
                           std::size_t(17), last - 15, last}) {
        SCOPED_TRACE(at);
        auto altered = original;
        altered[at] ^= 0x01;
        {
            std::FILE* out = std::fopen(store.c_str(), "wb");
            ASSERT_NE(out, nullptr);
            std::fwrite(altered.data(), 1, altered.size(), out);
            std::fclose(out);
        }
        const auto contents = KeychainStore(keychainDir()).load();
        EXPECT_EQ(contents.status, errSecDecode);
        EXPECT_TRUE(contents.items.empty());
    }
}

// A store is written only as long as it is read: one longer would be taken for a damaged one,
// and every item in it set aside.
TEST_F(KeychainStoreFormatTest, AStoreIsWrittenUpToTheLengthThatIsRead) {
    constexpr std::uintmax_t kLongest = 16 * 1024 * 1024;
    const KeychainStore store(keychainDir());
    const fs::path path = store.storePath();
    auto itemsOf = [](std::string account, std::size_t dataBytes) {
        std::vector<KeychainItem> items(1);
        items[0].service = "Lirvane";
        items[0].account = std::move(account);
        items[0].accessible = kSecAttrAccessibleAfterFirstUnlock;
        items[0].data = Bytes(dataBytes, 0x5a);
        return items;
    };
    // Every three bytes of data are four characters of the store; each character of the
    // account, one.
    ASSERT_EQ(store.save(itemsOf("a", 3)), errSecSuccess);
    const std::uintmax_t small = fs::file_size(path);
    const std::string account = "a" + std::string((kLongest - small) % 4, 'x');
    const std::size_t dataBytes = 3 + (kLongest - small - (account.size() - 1)) / 4 * 3;
    const auto longest = itemsOf(account, dataBytes);
    ASSERT_EQ(store.save(longest), errSecSuccess);
    ASSERT_EQ(fs::file_size(path), kLongest);
    EXPECT_EQ(KeychainStore(keychainDir()).load().items, longest);

    EXPECT_EQ(store.save(itemsOf(account + "x", dataBytes)), errSecAllocate);
    EXPECT_EQ(fs::file_size(path), kLongest);
    const auto contents = KeychainStore(keychainDir()).load();
    EXPECT_EQ(contents.status, errSecSuccess);
    EXPECT_EQ(contents.items, longest);
}

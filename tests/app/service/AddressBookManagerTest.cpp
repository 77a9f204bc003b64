/*
 * Checks how contacts are read, hashed and looked up. Tests that need contacts write vCard files
 * into the contacts folder given by the test support, then query AddressBookManager's static
 * functions, which find the cards there without being handed a path. Expected phone values come
 * from the fixture's own digest helper, so the records are compared with hashes and not with
 * readable numbers. The access test needs no cards: it switches a shared configuration value and
 * waits for one of two handlers to run.
 */
#include "app/service/AddressBookManager.h"

#include <gtest/gtest.h>

#include <thread>

#include "app/friends/FriendsTestSupport.h"
#include "platform/foundation/Base64.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageIO.h"
#include "platform/security/Digest.h"
#include "support/TestFixture.h"

namespace {

using friendstest::card;

class AddressBookManagerTest : public testsupport::Fixture {
  protected:
    std::filesystem::path folder;
    void SetUp() override {
        Fixture::SetUp();
        folder = friendstest::contactsFolder();
    }
    // Hashes the text exactly as given, so callers must pass digits already stripped of
    // punctuation: digest("0901111") is the expected value for "090-1111".
    static std::string digest(const std::string& digits) {
        return security::Digest::sha256Hex(digits);
    }
};

TEST_F(AddressBookManagerTest, DigestsAreOfTheDigitsOnly) {
    struct Case {
        std::optional<std::string> number;
        std::optional<std::string> digest;
    };
    // The plus sign, spaces, brackets and hyphens drop out before hashing, so the first two rows
    // share one digest. The country code stays as written: 81 is not turned into a leading 0.
    // Input without a digit gives no value, not the digest of an empty text.
    const std::vector<Case> cases = {
        {"+81 (90) 1234-5678", digest("819012345678")},
        {"819012345678", digest("819012345678")},
        {"０９０-１２３４", digest("0901234")},  // full-width digits count as ASCII ones
        {"call me", std::nullopt},
        {"", std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AddressBookManager::getSha256(c.number), c.digest) << c.number.value_or("nil");
    EXPECT_EQ(digest("1").size(), 64u);
}

TEST_F(AddressBookManagerTest, TheListKeepsBookOrderAndDuplicatesWithoutStrayCommas) {
    EXPECT_EQ(AddressBookManager::addressBookGetPhoneNumber(), "");
    EXPECT_TRUE(AddressBookManager::addressBookGetPersonList().empty());

    // One card has no number, one mixes a usable number with text that has no digits, and one
    // repeats the previous card's number after a different one.
    friendstest::writeCard(folder / "a.vcf", card("Nobody", "Numbers", {}) +
                                                 card("Aki", "Sato", {"090-1111", "letters"}) +
                                                 card("Bo", "", {"(090) 2222", "0901111"}));
    friendstest::writeCard(folder / "b.vcf", card("", "Ueda", {"03 3333"}, {"u@example.test"}));
    // Four numbers give three commas: "letters" and the card without numbers add no empty item.
    // The digest of 0901111 appears twice because shared numbers are not merged.
    EXPECT_EQ(AddressBookManager::addressBookGetPhoneNumber(),
              digest("0901111") + "," + digest("0902222") + "," + digest("0901111") + "," +
                  digest("033333"));

    auto people = AddressBookManager::addressBookGetPersonList();
    ASSERT_EQ(people.size(), 3u);
    // The whole record is compared, so an additional key would fail here. A card without mail
    // addresses therefore has no "mails" key at all.
    EXPECT_EQ(people[0].record, (Json{{"phones", {digest("0901111")}},
                                      {"firstName", "Aki"},
                                      {"lastNames", "Sato"},
                                      {"fullName", "Sato Aki"},
                                      {"lirvaneUserInfoFlag", false}}));
    // With one name part missing the separating space goes too, on either side.
    EXPECT_EQ(people[1].record["fullName"], "Bo");
    EXPECT_EQ(people[1].record["lastNames"], "");
    EXPECT_EQ(people[1].record["phones"].size(), 2u);
    EXPECT_EQ(people[2].record["fullName"], "Ueda");
    EXPECT_EQ(people[2].record["mails"], Json::array({"u@example.test"}));
    EXPECT_FALSE(people[2].thumbnail);

    // Reverse lookups answer the first stored form.
    EXPECT_EQ(AddressBookManager::getPhoneNumber(digest("0901111")), "090-1111");
    EXPECT_EQ(AddressBookManager::getPhoneNumber(digest("033333")), "03 3333");
    EXPECT_EQ(AddressBookManager::getPhoneNumber(digest("5")), std::nullopt);
    EXPECT_EQ(AddressBookManager::getPhoneNumber(std::nullopt), std::nullopt);
    // Mail addresses are also found by the phone digest: 033333 leads to the card that holds the
    // address.
    EXPECT_EQ(AddressBookManager::getEmailAddress(digest("033333")),
              std::vector<std::string>{"u@example.test"});
    // An unknown digest gives an empty list, while a missing digest gives no list; callers can
    // tell the two apart.
    EXPECT_EQ(AddressBookManager::getEmailAddress(digest("5")), std::vector<std::string>{});
    EXPECT_EQ(AddressBookManager::getEmailAddress(std::nullopt), std::nullopt);
}

TEST_F(AddressBookManagerTest, FullNamesAndPictures) {
    EXPECT_EQ(AddressBookManager::fullNameWithFirstName("A", "B"), "B A");
    EXPECT_EQ(AddressBookManager::fullNameWithFirstName("A", std::nullopt), "A");
    EXPECT_EQ(AddressBookManager::fullNameWithFirstName(std::nullopt, "B"), "B");
    EXPECT_EQ(AddressBookManager::fullNameWithFirstName(std::nullopt, std::nullopt), std::nullopt);

    // Twice as wide as high, to show that scaling keeps the proportions: 400 x 200 times 0.4 is
    // 160 x 80.
    graphics::Image photo(400, 200);
    auto png = graphics::encodePNG(photo);
    std::string withPhoto =
        "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Kato;Mio;;;\r\nTEL:0904444\r\n"
        "PHOTO;ENCODING=b;TYPE=PNG:" +
        foundation::Base64::encode(png) + "\r\nEND:VCARD\r\n";
    std::string broken =
        "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Ito;Rin;;;\r\nTEL:0905555\r\n"
        "PHOTO;ENCODING=b;TYPE=PNG:bm90IGEgcGljdHVyZQ==\r\nEND:VCARD\r\n";
    friendstest::writeCard(folder / "p.vcf", withPhoto + broken);
    auto people = AddressBookManager::addressBookGetPersonList();
    // Both people must be listed: a picture that can't be read costs the thumbnail, not the
    // contact.
    ASSERT_EQ(people.size(), 2u);
    ASSERT_TRUE(people[0].thumbnail);
    EXPECT_EQ(people[0].thumbnail->width(), 160);
    EXPECT_EQ(people[0].thumbnail->height(), 80);
    EXPECT_FALSE(people[1].thumbnail) << "an unreadable picture is left out";
}

TEST_F(AddressBookManagerTest, AccessAnswersOffTheMainThread) {
    std::atomic<int> outcome = 0;
    // Starts as true so that the final check passes only if the handler has really run on another
    // thread.
    std::atomic<bool> onMain = true;
    const auto main = std::this_thread::get_id();
    AddressBookManager::addressBookAccessRequestWithCompleteHandler(
        [&] {
            // Set before the outcome, because the waiting test goes on as soon as the outcome is
            // no longer 0.
            onMain = std::this_thread::get_id() == main;
            outcome = 1;
        },
        [&](const auto&) { outcome = 2; });
    ASSERT_TRUE(runUntil([&] { return outcome != 0; }));
    EXPECT_EQ(outcome, 1);
    EXPECT_FALSE(onMain);

    foundation::Config::shared().set("contacts.authorization", "denied");
    std::optional<foundation::Error> refused;
    // Without this reset the 1 left by the first request would end the next wait at once.
    outcome = 0;
    AddressBookManager::addressBookAccessRequestWithCompleteHandler([&] { outcome = 1; },
                                                                    [&](const auto& error) {
                                                                        refused = error;
                                                                        outcome = 2;
                                                                    });
    ASSERT_TRUE(runUntil([&] { return outcome != 0; }));
    EXPECT_EQ(outcome, 2);
    // The setting lives in a shared object that this test does not own, so the denial is taken
    // back.
    foundation::Config::shared().set("contacts.authorization", "authorized");
}

}  // namespace

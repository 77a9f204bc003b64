/*
 * Runs the vCard reader behind the address book against a fixture folder, files written during the
 * test and literal card texts. Folder, permission and sort order come from the shared Config, so a
 * test sets those keys before it calls AddressBook, while tests that parse text directly need none
 * of them. Errors are reported through an out-parameter, which can be filled even when people are
 * returned.
 */
#include <gtest/gtest.h>

#include "support/Fixtures.h"

#include <fstream>

#include "platform/foundation/Config.h"
#include "platform/foundation/Dispatch.h"
#include "platform/media/AddressBook.h"
#include "support/TestFixture.h"

using media::AddressBook;

namespace {

class AddressBookTest : public testsupport::Fixture {
  protected:
    // SetUp does not call this, so a test that leaves it out works on the folder the fixture
    // provides, which EveryCallReadsAfresh expects to hold no people at first.
    void useFixtures() {
        foundation::Config::shared().set("contacts.folder",
                                         testsupport::fixturePath("vcards").string());
    }
};

TEST_F(AddressBookTest, ReadsEveryCardInAddressBookOrder) {
    useFixtures();
    foundation::Error error;
    const auto people = AddressBook::allPeople(&error);
    // Asserted rather than expected, because the indexing up to people[3] below would run past the
    // end of a shorter vector.
    ASSERT_EQ(people.size(), 4u);
    // The damaged file is skipped and named.
    EXPECT_EQ(error.code, media::kAddressBookUnreadable);
    EXPECT_NE(error.localizedDescription().find("04-broken.vcf"), std::string::npos);

    const auto& hanako = people[0];
    EXPECT_EQ(hanako.firstName, "Hanako");
    EXPECT_EQ(hanako.lastName, "Suzuki");
    // The text is compared exactly and in order, so a reader that stripped dashes and spaces or
    // reordered the numbers fails here.
    EXPECT_EQ(hanako.phoneNumbers, (std::vector<std::string>{"090-1234-5678", "+81 3 1234 5678"}));
    EXPECT_EQ(hanako.emails, (std::vector<std::string>{"hanako@example.com"}));
    ASSERT_TRUE(hanako.hasImageData());
    EXPECT_EQ(hanako.imageData,
              (std::vector<std::uint8_t>{0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F'}));

    const auto& sean = people[1];
    EXPECT_EQ(sean.firstName, "Seán");
    EXPECT_EQ(sean.lastName, "O'Brien, Jr.");
    EXPECT_TRUE(sean.phoneNumbers.empty());
    EXPECT_EQ(sean.emails.size(), 2u);
    EXPECT_FALSE(sean.hasImageData());

    const auto& legacy = people[2];  // vCard 2.1, Shift_JIS in quoted-printable
    // Quoted-printable has to be undone before the character set is converted, because the
    // Shift_JIS bytes exist only once the escapes are decoded.
    EXPECT_EQ(legacy.lastName, "山田");
    EXPECT_EQ(legacy.firstName, "太郎");
    EXPECT_EQ(legacy.phoneNumbers, (std::vector<std::string>{"08011112222"}));

    const auto& modern = people[3];  // vCard 4.0: no N, tel: URI, folded line, data URI
    // A card without N leaves both names unset. An optional holding an empty string would test
    // true and fail here.
    EXPECT_FALSE(modern.firstName);
    EXPECT_FALSE(modern.lastName);
    EXPECT_EQ(modern.phoneNumbers, (std::vector<std::string>{"+1-555-0100"}));
    EXPECT_EQ(modern.emails, (std::vector<std::string>{"folded@example.com"}));
    EXPECT_EQ(modern.imageData.size(), 6u);
}

TEST_F(AddressBookTest, EveryCallReadsAfresh) {
    EXPECT_TRUE(AddressBook::allPeople().empty());
    std::filesystem::create_directories(AddressBook::folder());
    // The temporary stream closes at the end of the statement, so the card is on disk before
    // allPeople reads the folder.
    std::ofstream(AddressBook::folder() / "a.vcf") << "BEGIN:VCARD\nN:A;B\nEND:VCARD\n";
    EXPECT_EQ(AddressBook::allPeople().size(), 1u);
    // The upper-case extension makes a count of 2 depend on a match that ignores case as well as
    // on a fresh listing.
    std::ofstream(AddressBook::folder() / "b.VCF") << "BEGIN:VCARD\nN:C;D\nEND:VCARD\n";
    EXPECT_EQ(AddressBook::allPeople().size(), 2u);
}

TEST_F(AddressBookTest, OddCardsNeverBreakTheReader) {
    const char* texts[] = {
        "",
        "BEGIN:VCARD\nN:Unfinished",
        "END:VCARD\nBEGIN:VCARD\nEND:VCARD",
        "BEGIN:VCARD\nAGENT:BEGIN:VCARD\nN:X\nEND:VCARD\nN:Outer;\nEND:VCARD\n",
        "BEGIN:VCARD\nN;CHARSET=NO-SUCH-CHARSET:Q;R\nTEL\nPHOTO;ENCODING=b:!!!\nEND:VCARD",
        "BEGIN:VCARD\nN:a\\\nEND:VCARD",
    };
    for (const char* text : texts) {
        const auto cards = AddressBook::parseVCards(text);
        // The bound is 2 because the nested AGENT text holds BEGIN:VCARD twice and no other text
        // holds it more often. Whether a damaged card is kept or dropped is left open.
        EXPECT_LE(cards.size(), 2u) << text;
    }
    EXPECT_EQ(AddressBook::parseVCards(texts[4]).at(0).lastName, "Q");
}

TEST_F(AddressBookTest, AccessAndSortOrderFollowSettings) {
    useFixtures();
    EXPECT_EQ(AddressBook::sortOrdering(), media::ContactSortOrdering::ByFirstName);
    foundation::Config::shared().set("contacts.sortOrdering", "lastName");
    EXPECT_EQ(AddressBook::sortOrdering(), media::ContactSortOrdering::ByLastName);

    // Being optional, this tells a callback that has not come from one that answered false.
    std::optional<bool> granted;
    AddressBook::requestAccess([&](bool ok, const auto&) { granted = ok; });
    foundation::dispatch::waitForGlobalIdle();
    EXPECT_EQ(granted, true);

    foundation::Config::shared().set("contacts.authorization", "denied");
    std::optional<foundation::Error> refusal;
    granted.reset();
    AddressBook::requestAccess([&](bool ok, const auto& error) {
        granted = ok;
        refusal = error;
    });
    foundation::dispatch::waitForGlobalIdle();
    EXPECT_EQ(granted, false);
    EXPECT_EQ(refusal->code, media::kAddressBookAccessDenied);
    foundation::Error error;
    // The folder still holds readable cards, so the empty list shows that the refusal goes ahead
    // of the files.
    EXPECT_TRUE(AddressBook::allPeople(&error).empty());
    EXPECT_EQ(error.code, media::kAddressBookAccessDenied);
}

TEST_F(AddressBookTest, LinesFoldedManyTimesAreJoinedInOnePass) {
    // Each folded piece used to upper-case the whole line so far: minutes for these.
    constexpr int kPieces = 150000;
    std::string softBreaks = "BEGIN:VCARD\r\nEMAIL;ENCODING=QUOTED-PRINTABLE:";
    std::string folded = "BEGIN:VCARD\r\nEMAIL:";
    for (int i = 0; i < kPieces; ++i) {
        // A quoted-printable soft break loses its "=" and line end, while a folded line loses its
        // line end and one space. Two pieces of the first kind, followed by the ending, read as
        // "aa@x".
        softBreaks += "a=\r\n";
        folded += "b\r\n ";
    }
    softBreaks += "@x\r\nEND:VCARD\r\n";
    folded += "@y\r\nEND:VCARD\r\n";
    auto cards = AddressBook::parseVCards(softBreaks);
    ASSERT_EQ(cards.size(), 1u);
    ASSERT_EQ(cards[0].emails.size(), 1u);
    EXPECT_EQ(cards[0].emails[0], std::string(kPieces, 'a') + "@x");
    cards = AddressBook::parseVCards(folded);
    ASSERT_EQ(cards.size(), 1u);
    ASSERT_EQ(cards[0].emails.size(), 1u);
    EXPECT_EQ(cards[0].emails[0], std::string(kPieces, 'b') + "@y");
}

TEST_F(AddressBookTest, OnlyTheParametersAskForQuotedPrintable) {
    // The encoding named in a folded parameter list counts; the same words in a value do
    // not make its "=" a soft line break.
    auto cards = AddressBook::parseVCards(
        "BEGIN:VCARD\nTEL;ENCODING=QUOTED-\n PRINTABLE:1=\n2\nEMAIL:QUOTED-PRINTABLE=\n"
        "TEL:3\nEND:VCARD\n");
    ASSERT_EQ(cards.size(), 1u);
    // Unfolding completes the parameter on the first TEL, so "1=" and "2" join to "12". Were the
    // words in the EMAIL value taken for a parameter, its "=" would swallow the next line and the
    // number 3 would be lost.
    EXPECT_EQ(cards[0].phoneNumbers, (std::vector<std::string>{"12", "3"}));
    EXPECT_EQ(cards[0].emails, (std::vector<std::string>{"QUOTED-PRINTABLE="}));
}

}  // namespace

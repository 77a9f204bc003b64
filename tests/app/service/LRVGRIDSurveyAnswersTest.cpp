/*
 * Checks the answers of a registration survey: their starting values, the rules applied when they
 * are set, and the messages shown for them. Messages come from two sources, the codes the service
 * returns through setValidationErrors and the checks the setters make, and both are read back by
 * field. The language code given at construction decides whether the kana names take part. One
 * long test pins down the table of strings refused in names, which is compiled in from its own
 * include file.
 */
#include "app/service/LRVGRIDSurveyAnswers.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/Calendar.h"
#include "platform/foundation/Localization.h"
#include "support/TestFixture.h"

namespace {

class LRVGRIDSurveyAnswersTest : public testsupport::Fixture {};

// The choices and the birthdate start filled in, while the names start without a value. The user
// therefore has only the names left to supply.
TEST_F(LRVGRIDSurveyAnswersTest, Defaults) {
    auto answers = LRVGRIDSurveyAnswers::initWithLanguageCode("en");
    EXPECT_FALSE(answers->isNameKanaRequired());
    EXPECT_EQ(answers->gender(), std::optional<std::int64_t>(1));
    EXPECT_EQ(answers->mailMagazineSubscription(), std::optional<std::int64_t>(1));
    EXPECT_EQ(answers->autoLogin(), std::optional<std::int64_t>(1));
    EXPECT_FALSE(answers->lastName());
    ASSERT_TRUE(answers->birthdate());
    // The manual clock stands at 1 January 2026.
    auto day = foundation::Calendar::current().components(*answers->birthdate());
    // With the clock in 2026 this is 37 years back, on the same day and at midnight.
    EXPECT_EQ(day.year, 1989);
    EXPECT_EQ(day.month, 1);
    EXPECT_EQ(day.day, 1);
    EXPECT_EQ(day.hour, 0);
}

// The language must be exactly "ja". Even "ja-JP" counts as another language, and a kana name set
// under such a language reads back as having no value.
TEST_F(LRVGRIDSurveyAnswersTest, KanaOnlyForJapanese) {
    for (const char* language : {"en", "ja-JP", "ja"}) {
        SCOPED_TRACE(language);
        LRVGRIDSurveyAnswers answers(language);
        answers.setLastNameKana("ヤマダ");
        answers.setFirstNameKana("ハナコ");
        bool required = std::string(language) == "ja";
        EXPECT_EQ(answers.isNameKanaRequired(), required);
        EXPECT_EQ(answers.lastNameKana().has_value(), required);
        EXPECT_EQ(answers.firstNameKana().has_value(), required);
    }
}

// A code has meaning only together with its field: 2 is a length error for lastName but has no
// message of its own for gender, which falls back to the shared one. A field the form does not
// know gets the shared message too.
TEST_F(LRVGRIDSurveyAnswersTest, ServiceCodesBecomeMessages) {
    LRVGRIDSurveyAnswers answers("ja");
    answers.setValidationErrors(
        {{"lastName", 2}, {"birthdate", 1}, {"gender", 2}, {"autoLogin", 0}, {"somethingElse", 0}});
    // Wrapped in an optional to match the return type, so a missing message fails the comparison
    // instead of being dereferenced.
    auto text = [](const char* key) { return std::optional(foundation::localizedString(key)); };
    EXPECT_EQ(answers.errorStringForKey("lastName"),
              text("RIDD_SURVEYERROR_LASTNAME_INVALIDLENGTH"));
    EXPECT_EQ(answers.errorStringForKey("birthdate"),
              text("RIDD_SURVEYERROR_BIRTHDATE_INVALIDFORMAT"));
    EXPECT_EQ(answers.errorStringForKey("gender"), text("RIDD_SURVEYERROR_SHAREDERROR"));
    EXPECT_EQ(answers.errorStringForKey("autoLogin"), text("RIDD_SURVEYERROR_AUTOLOGIN_INVALID"));
    EXPECT_EQ(answers.errorStringForKey("somethingElse"), text("RIDD_SURVEYERROR_SHAREDERROR"));
    // Guards the comparisons above, which would also hold if the lookup merely handed the key back
    // for lack of a translation.
    EXPECT_NE(*answers.errorStringForKey("lastName"), "RIDD_SURVEYERROR_LASTNAME_INVALIDLENGTH");

    // Setting an answer removes its message, even to the same value.
    answers.setGender(1);
    EXPECT_FALSE(answers.errorStringForKey("gender"));
    answers.setLastName("山田");
    EXPECT_FALSE(answers.errorStringForKey("lastName"));
    // Five messages were set and two answers have been changed since, which leaves three.
    EXPECT_EQ(answers.serverValidationErrors().size(), 3u);

    // A new set of errors replaces the old one, so an empty set clears them all.
    answers.setValidationErrors({});
    EXPECT_TRUE(answers.serverValidationErrors().empty());
}

// A name is refused when it contains one of the table's strings at some position. Entries are
// matched whole, so the parts of a two-character entry stay allowed: a digit passes without its
// keycap mark, and half of a flag passes alone.
TEST_F(LRVGRIDSurveyAnswersTest, ForbiddenStrings) {
    struct Case {
        const char* name;
        bool valid;
    };
    for (const Case& c : {
             Case{"Yamada", true},
             Case{"山田 花子", true},
             Case{"José", true},
             Case{"Ab\u00AE", false},               // registered sign
             Case{"Smith\u2122", false},            // trade mark sign
             Case{"\U0001F600", false},             // grinning face
             Case{"\u263A\uFE0F", false},           // a face with its emoji selector
             Case{"\u2252", false},                 // approximately equal
             Case{"\uFFE2", false},                 // full-width not sign
             Case{"\u00AC", true},                  // the half-width not sign is a letter here
             Case{"x\U0001F1EF\U0001F1F5", false},  // the flag of Japan
             Case{"\U0001F1EF", true},              // a lone regional indicator
             Case{"1\u20E3", false},                // a keycap
             Case{"1", true},                       // a digit without its keycap
             Case{"#", true},
         }) {
        EXPECT_EQ(LRVGRIDSurveyAnswers::checkNameContainsValidCharacters(c.name), c.valid)
            << c.name;
    }
}

// The refused strings are the service's: its size, its groups in order with the rows each is
// known by, and how its single characters spread over the Unicode blocks. Every entry is
// refused on its own.
TEST_F(LRVGRIDSurveyAnswersTest, TheRefusedStringsTable) {
    // The include supplies the initializers of this array, so that file may contain nothing but
    // string literals separated by commas.
    static constexpr const char* kTable[] = {
#include "app/service/LRVGRIDSurveyForbiddenStrings.inc"
    };
    const std::vector<std::string> table(std::begin(kTable), std::end(kTable));
    ASSERT_EQ(table.size(), 1566u);
    // Decodes UTF-8. The lead byte gives the length, and shifting 0x7F right by that length leaves
    // a mask for its payload bits. For U+2252, stored as E2 89 92, the length is 3 and the mask
    // 0x0F, so the value grows from 2 to 0x89 to 0x2252. It relies on the input being well formed.
    auto codePoints = [](const std::string& text) {
        std::vector<char32_t> points;
        for (std::size_t i = 0; i < text.size();) {
            const auto byte = static_cast<unsigned char>(text[i]);
            const int length = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
            char32_t point = length == 1 ? byte : byte & (0x7F >> length);
            for (int k = 1; k < length; ++k)
                point = (point << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
            points.push_back(point);
            i += length;
        }
        return points;
    };

    // A run of neighbouring table entries. The rows are samples that must lie inside the run, not
    // its full content.
    struct Group {
        std::size_t count;
        std::vector<std::string> rows;
    };
    const Group groups[] = {
        {10, {"≒", "≡", "∫", "√", "⊥", "∠", "∵", "∩", "∪", "￢"}},
        {233, {"☺", "😀", "👼", "〠", "✌", "❤", "👑", "⛑"}},
        {160, {"🐵", "🌸", "⸙", "☘", "🍯"}},
        {193, {"☕", "♨", "🚂", "✈", "♿", "⚠"}},
        {100, {"⌛", "☀", "❄", "☄", "♠", "♧"}},
        {126, {"🂠", "🃵", "🀀", "🀫"}},
        {97, {"⚽", "▶", "♪", "☎", "✆"}},
        {12, {"#\u20E3", "*\u20E3", "0\u20E3", "9\u20E3"}},
        {243, {"🔟", "✨", "✉", "✎", "⌨", "⚙", "🏴", "🚩"}},
        {257, {"🇦🇨", "🇯🇵", "🇿🇼"}},
        {135, {"⬆", "‼", "⁉", "〰", "\u00A9", "\u00AE", "™", "ℹ", "℗", "Ⓜ", "㊗", "㊙", "🈳"}},
    };
    // Index at which the current group begins. The first group has 10 entries, so the second, with
    // 233, covers indexes 10 to 242.
    std::size_t first = 0;
    for (const Group& group : groups) {
        for (const std::string& row : group.rows) {
            auto at = std::find(table.begin(), table.end(), row);
            ASSERT_NE(at, table.end()) << row;
            const auto position = static_cast<std::size_t>(at - table.begin());
            EXPECT_GE(position, first) << row;
            EXPECT_LT(position, first + group.count) << row;
        }
        first += group.count;
    }
    // The counts must add up to the table's size, so no entry lies outside the groups.
    EXPECT_EQ(first, table.size());
    // The keycaps (919-930) and the flags (1174-1430) are the only pairs.
    for (std::size_t i = 0; i < table.size(); ++i) {
        const auto points = codePoints(table[i]);
        // These bounds follow from the group counts: the first seven add up to 919 and the first
        // nine to 1174. Changing a count before them means moving these numbers as well.
        if (i >= 919 && i <= 930) {
            ASSERT_EQ(points.size(), 2u) << i;
            EXPECT_EQ(points[1], char32_t(0x20E3)) << i;
        } else if (i >= 1174 && i <= 1430) {
            ASSERT_EQ(points.size(), 2u) << i;
            EXPECT_TRUE(points[0] >= 0x1F1E6 && points[0] <= 0x1F1FF) << i;
            EXPECT_TRUE(points[1] >= 0x1F1E6 && points[1] <= 0x1F1FF) << i;
        } else {
            EXPECT_EQ(points.size(), 1u) << i;
        }
    }
    EXPECT_EQ(table[1174], "🇦🇨");
    EXPECT_EQ(table[1430], "🇿🇼");
    // A set drops duplicates, so equal sizes mean that no string is listed twice.
    EXPECT_EQ(std::set<std::string>(table.begin(), table.end()).size(), table.size());
    // The crown's neighbours, hats to silhouettes, are faces-and-clothing entries.
    for (char32_t point = 0x1F451; point <= 0x1F465; ++point) {
        auto at = std::find_if(table.begin(), table.end(), [&](const std::string& entry) {
            return codePoints(entry) == std::vector<char32_t>{point};
        });
        ASSERT_NE(at, table.end()) << std::hex << static_cast<std::uint32_t>(point);
        // Indexes 10 to 242 are the second group, so these 21 characters must sit there and not
        // merely somewhere in the table.
        EXPECT_TRUE(at - table.begin() >= 10 && at - table.begin() < 243)
            << std::hex << static_cast<std::uint32_t>(point);
    }

    // A range of code points with both ends included, and how many single-character entries fall
    // inside it.
    struct Block {
        char32_t first, last;
        int count;
    };
    const Block blocks[] = {
        {0x1F300, 0x1F5FF, 716}, {0x2600, 0x26FF, 128},  {0x1F680, 0x1F6FF, 97},
        {0x1F0A0, 0x1F0FF, 82},  {0x1F600, 0x1F64F, 78}, {0x2700, 0x27BF, 47},
        {0x1F000, 0x1F02F, 44},  {0x2300, 0x23FF, 23},   {0x1F100, 0x1F1FF, 16},
        {0x1F200, 0x1F2FF, 15},  {0x25A0, 0x25FF, 10},   {0x2200, 0x22FF, 9},
        {0x2190, 0x21FF, 8},     {0x2B00, 0x2BFF, 7},    {0x3000, 0x303F, 3},
        {0x2100, 0x214F, 3},     {0x2900, 0x297F, 2},    {0x2000, 0x206F, 2},
        {0x0080, 0x00FF, 2},     {0x3200, 0x32FF, 2},    {0xFF00, 0xFFEF, 1},
        {0x2E00, 0x2E7F, 1},     {0x2460, 0x24FF, 1},
    };
    int singles = 0;
    for (const Block& block : blocks) {
        int count = 0;
        for (const std::string& entry : table) {
            const auto points = codePoints(entry);
            count += points.size() == 1 && points[0] >= block.first && points[0] <= block.last;
        }
        EXPECT_EQ(count, block.count) << std::hex << static_cast<std::uint32_t>(block.first);
        singles += count;
    }
    // The table's 1,566 entries less 12 keycaps and 257 flags leave 1,297. The ranges do not
    // overlap, so a single character outside them all would make this sum fall short.
    EXPECT_EQ(singles, 1297);

    // The letter in front is acceptable by itself, so the refusal must come from the entry, found
    // after the start of the name.
    for (const std::string& entry : table)
        EXPECT_FALSE(LRVGRIDSurveyAnswers::checkNameContainsValidCharacters("A" + entry)) << entry;
}

// The setters validate at once and leave a message for the field, and a later good value removes
// it. The form as a whole is valid only when each required answer is.
TEST_F(LRVGRIDSurveyAnswersTest, NamesAreCheckedWhenSet) {
    auto text = [](const char* key) { return std::optional(foundation::localizedString(key)); };
    LRVGRIDSurveyAnswers answers("ja");
    EXPECT_FALSE(answers.areAllAnswersValid());
    // Spaces and line breaks alone count as an empty name.
    answers.setLastName(" \n ");
    EXPECT_EQ(answers.errorStringForLastName(), text("RIDD_SURVEYERROR_LASTNAME_EMPTY"));
    answers.setFirstName("Hana\U0001F338");
    EXPECT_EQ(answers.errorStringForFirstName(), text("RIDD_SURVEYERROR_FIRSTNAME_INVALIDCHARS"));
    // Having no value is treated like an empty text, and it is an error here because the language
    // is Japanese.
    answers.setLastNameKana(std::nullopt);
    EXPECT_EQ(answers.errorStringForLastNameKana(), text("RIDD_SURVEYERROR_LASTNAMEKANA_EMPTY"));
    EXPECT_FALSE(answers.isLastNameValid());

    answers.setLastName("山田");
    answers.setFirstName("花子");
    answers.setLastNameKana("ヤマダ");
    answers.setFirstNameKana("ハナコ");
    EXPECT_TRUE(answers.areAllAnswersValid());
    EXPECT_TRUE(answers.serverValidationErrors().empty());

    // Gender stops at 1, while the mail magazine answer still accepts 2 and refuses 3, so the two
    // fields cannot share one range check.
    for (std::int64_t value : {2, -1}) {
        answers.setGender(value);
        EXPECT_FALSE(answers.isGenderValid()) << value;
    }
    answers.setGender(0);
    answers.setMailMagazineSubscription(2);
    EXPECT_TRUE(answers.isMailMagazineSubscriptionValid());
    answers.setMailMagazineSubscription(3);
    EXPECT_FALSE(answers.isMailMagazineSubscriptionValid());
    answers.setMailMagazineSubscription(1);
    answers.setBirthdate(std::nullopt);
    EXPECT_FALSE(answers.isBirthdateValid());

    // In English the two names are enough: kana are not asked for, and the remaining answers pass
    // with their defaults.
    LRVGRIDSurveyAnswers english("en");
    english.setLastName("Doe");
    english.setFirstName("Jane");
    EXPECT_TRUE(english.isFirstNameKanaValid());
    EXPECT_TRUE(english.areAllAnswersValid());
    auto first = foundation::Calendar::gregorian().components(english.minBirthdate());
    EXPECT_EQ(first.year, 1914);
    EXPECT_EQ(first.month, 1);
    EXPECT_EQ(first.day, 1);
    // The preset birthdate must not be later than the latest one allowed, or an untouched form
    // could never become valid.
    EXPECT_LE(*english.birthdate(), english.maxBirthdate());
}

}  // namespace

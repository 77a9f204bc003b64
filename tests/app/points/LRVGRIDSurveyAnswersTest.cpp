/*
 * Covers the survey's answers: their defaults, the kana names that only Japanese has, the messages
 * kept per answer and the checks on each value. Messages come from two sides, from codes the
 * service sends and from checks made when a name is set. Setting an answer drops the message the
 * service left for it, which is what lets a corrected form become valid again.
 */
#include "app/points/LRVGRIDSurveyAnswers.h"

#include <gtest/gtest.h>

#include "platform/foundation/Calendar.h"
#include "platform/foundation/Localization.h"
#include "support/TestFixture.h"

namespace {

class LRVGRIDSurveyAnswersTest : public testsupport::Fixture {};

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
    // With the clock in 2026 the default birthdate lies 37 years back, 2026 - 37 = 1989, at
    // midnight on the first day of the year.
    EXPECT_EQ(day.year, 1989);
    EXPECT_EQ(day.month, 1);
    EXPECT_EQ(day.day, 1);
    EXPECT_EQ(day.hour, 0);
}

TEST_F(LRVGRIDSurveyAnswersTest, KanaOnlyForJapanese) {
    for (const char* language : {"en", "ja-JP", "ja"}) {
        SCOPED_TRACE(language);
        LRVGRIDSurveyAnswers answers(language);
        answers.setLastNameKana("ヤマダ");
        answers.setFirstNameKana("ハナコ");
        // The language is compared as a whole, so "ja-JP" does not count as Japanese. For such
        // languages the setters drop the kana and the getters stay empty.
        bool required = std::string(language) == "ja";
        EXPECT_EQ(answers.isNameKanaRequired(), required);
        EXPECT_EQ(answers.lastNameKana().has_value(), required);
        EXPECT_EQ(answers.firstNameKana().has_value(), required);
    }
}

TEST_F(LRVGRIDSurveyAnswersTest, ServiceCodesBecomeMessages) {
    LRVGRIDSurveyAnswers answers("ja");
    // The message depends on the key and the code together. lastName with 2 and birthdate with 1
    // have texts of their own; gender with 2 has none and falls back to the shared text, as does a
    // key the class does not know.
    answers.setValidationErrors(
        {{"lastName", 2}, {"birthdate", 1}, {"gender", 2}, {"autoLogin", 0}, {"somethingElse", 0}});
    auto text = [](const char* key) { return std::optional(foundation::localizedString(key)); };
    EXPECT_EQ(answers.errorStringForKey("lastName"),
              text("RIDD_SURVEYERROR_LASTNAME_INVALIDLENGTH"));
    EXPECT_EQ(answers.errorStringForKey("birthdate"),
              text("RIDD_SURVEYERROR_BIRTHDATE_INVALIDFORMAT"));
    EXPECT_EQ(answers.errorStringForKey("gender"), text("RIDD_SURVEYERROR_SHAREDERROR"));
    EXPECT_EQ(answers.errorStringForKey("autoLogin"), text("RIDD_SURVEYERROR_AUTOLOGIN_INVALID"));
    EXPECT_EQ(answers.errorStringForKey("somethingElse"), text("RIDD_SURVEYERROR_SHAREDERROR"));
    // The comparisons above would also hold if both sides merely gave the key back, so this one
    // shows that a real text was found.
    EXPECT_NE(*answers.errorStringForKey("lastName"), "RIDD_SURVEYERROR_LASTNAME_INVALIDLENGTH");

    // Setting an answer removes its message, even to the same value.
    answers.setGender(1);
    EXPECT_FALSE(answers.errorStringForKey("gender"));
    answers.setLastName("山田");
    EXPECT_FALSE(answers.errorStringForKey("lastName"));
    // Five messages went in; gender and lastName are gone, which leaves birthdate, autoLogin and
    // somethingElse.
    EXPECT_EQ(answers.serverValidationErrors().size(), 3u);

    answers.setValidationErrors({});
    EXPECT_TRUE(answers.serverValidationErrors().empty());
}

// The check has to look at sequences and not only at single code points: two regional indicators
// make a flag and are refused while one alone passes, and "1" passes until a keycap mark follows
// it.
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

TEST_F(LRVGRIDSurveyAnswersTest, NamesAreCheckedWhenSet) {
    auto text = [](const char* key) { return std::optional(foundation::localizedString(key)); };
    LRVGRIDSurveyAnswers answers("ja");
    // The other answers have valid defaults, so it is the names that are missing here.
    EXPECT_FALSE(answers.areAllAnswersValid());
    // Spaces and line breaks alone count as an empty name.
    answers.setLastName(" \n ");
    EXPECT_EQ(answers.errorStringForLastName(), text("RIDD_SURVEYERROR_LASTNAME_EMPTY"));
    // One forbidden character is enough to refuse the whole name, however good the letters before
    // it are.
    answers.setFirstName("Hana\U0001F338");
    EXPECT_EQ(answers.errorStringForFirstName(), text("RIDD_SURVEYERROR_FIRSTNAME_INVALIDCHARS"));
    // Setting no value is checked like any other: it brings the message for an empty name.
    answers.setLastNameKana(std::nullopt);
    EXPECT_EQ(answers.errorStringForLastNameKana(), text("RIDD_SURVEYERROR_LASTNAMEKANA_EMPTY"));
    EXPECT_FALSE(answers.isLastNameValid());

    answers.setLastName("山田");
    answers.setFirstName("花子");
    answers.setLastNameKana("ヤマダ");
    answers.setFirstNameKana("ハナコ");
    EXPECT_TRUE(answers.areAllAnswersValid());
    EXPECT_TRUE(answers.serverValidationErrors().empty());

    // Gender accepts 0 and 1, so these are the nearest values outside on both sides. The mail
    // magazine below goes one further: 2 is still valid and 3 is not.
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

    // No kana is set here, and the answers are still complete because English does not require it.
    LRVGRIDSurveyAnswers english("en");
    english.setLastName("Doe");
    english.setFirstName("Jane");
    EXPECT_TRUE(english.isFirstNameKanaValid());
    EXPECT_TRUE(english.areAllAnswersValid());
    auto first = foundation::Calendar::gregorian().components(english.minBirthdate());
    EXPECT_EQ(first.year, 1914);
    EXPECT_EQ(first.month, 1);
    EXPECT_EQ(first.day, 1);
    // The default birthdate must lie inside the allowed range, or an untouched form would start
    // out invalid.
    EXPECT_LE(*english.birthdate(), english.maxBirthdate());
}

}  // namespace

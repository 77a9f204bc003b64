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
        bool required = std::string(language) == "ja";
        EXPECT_EQ(answers.isNameKanaRequired(), required);
        EXPECT_EQ(answers.lastNameKana().has_value(), required);
        EXPECT_EQ(answers.firstNameKana().has_value(), required);
    }
}

TEST_F(LRVGRIDSurveyAnswersTest, ServiceCodesBecomeMessages) {
    LRVGRIDSurveyAnswers answers("ja");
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
    EXPECT_NE(*answers.errorStringForKey("lastName"), "RIDD_SURVEYERROR_LASTNAME_INVALIDLENGTH");

    // Setting an answer removes its message, even to the same value.
    answers.setGender(1);
    EXPECT_FALSE(answers.errorStringForKey("gender"));
    answers.setLastName("山田");
    EXPECT_FALSE(answers.errorStringForKey("lastName"));
    EXPECT_EQ(answers.serverValidationErrors().size(), 3u);

    answers.setValidationErrors({});
    EXPECT_TRUE(answers.serverValidationErrors().empty());
}

}  // namespace

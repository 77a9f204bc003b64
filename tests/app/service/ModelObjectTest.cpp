/*
 * Checks how a model object is made from JSON and how its dates are read. Only a JSON object gives
 * an instance; other JSON types give null. The date cases run as a parameterised suite, one test
 * per text, where no value means the text was refused.
 */
#include "app/service/ModelObject.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// 2026-03-04 05:06:07 GMT.
constexpr double kMarch4 = 1772600767;

TEST(ModelObjectTest, OnlyADictionaryGivesAnObject) {
    EXPECT_NE(ModelObject::initWithDictionary(Json::object()), nullptr);
    for (const Json& value : {Json::array(), Json("text"), Json(nullptr), Json(3), Json(true)}) {
        EXPECT_EQ(ModelObject::initWithDictionary(value), nullptr) << value.dump();
    }
}

TEST(ModelObjectTest, SupportsSecureCoding) {
    EXPECT_TRUE(ModelObject::supportsSecureCodingForClass());
    EXPECT_TRUE(ModelObject().supportsSecureCoding());
}

struct DateCase {
    std::optional<std::string> text;
    std::optional<double> date;
};

class DateFromStringTest : public ::testing::TestWithParam<DateCase> {};

TEST_P(DateFromStringTest, ReadsTheFirstNineteenCharactersInGMT) {
    EXPECT_EQ(ModelObject::dateFromString(GetParam().text), GetParam().date)
        << GetParam().text.value_or("<none>");
}

// The first three texts share the same nineteen leading characters, so they give the same seconds.
// The form with a T is also nineteen characters long and fails on the separator alone, while the
// bare date is too short.
INSTANTIATE_TEST_SUITE_P(
    Texts, DateFromStringTest,
    ::testing::Values(DateCase{"2026-03-04 05:06:07", kMarch4},
                      DateCase{"2026-03-04 05:06:07.123456", kMarch4},  // fraction cut off
                      DateCase{"2026-03-04 05:06:07+09:00", kMarch4},   // zone cut off: GMT
                      DateCase{"2026-03-04", std::nullopt},             // a date alone
                      DateCase{"2026-03-04T05:06:07", std::nullopt}, DateCase{"", std::nullopt},
                      DateCase{std::nullopt, std::nullopt},
                      DateCase{"garbage text that is long", std::nullopt},
                      DateCase{"２０２６年三月四日 五時六分七秒です", std::nullopt}));

}  // namespace

/*
 * Checks how an inquiry is read from JSON and how it comes through archiving. A JSON object gives
 * an inquiry whatever it holds, while null, text, numbers and arrays give a null pointer.
 */
#include "app/account/LRVInquiry.h"

#include <gtest/gtest.h>

#include "platform/foundation/KeyedArchive.h"
#include "support/TestFixture.h"

namespace {

class LRVInquiryTest : public testsupport::Fixture {};

TEST_F(LRVInquiryTest, AnyDictionaryGivesAnInquiryAndNothingElseDoes) {
    auto full = LRVInquiry::initWithDictionary(
        Json{{"category", "Account"}, {"details", Json::array({"Login", "Other"})}});
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(full->category(), std::optional<std::string>("Account"));
    EXPECT_EQ(full->details(), Json::array({"Login", "Other"}));

    // Each field falls back by itself: the number leaves the category without a value and the
    // string leaves the details null, but the inquiry is still made.
    auto odd = LRVInquiry::initWithDictionary(Json{{"category", 7}, {"details", "text"}});
    ASSERT_NE(odd, nullptr);
    EXPECT_FALSE(odd->category().has_value());
    EXPECT_TRUE(odd->details().is_null());
    EXPECT_NE(LRVInquiry::initWithDictionary(Json::object()), nullptr);
    for (const Json& other : {Json(), Json("x"), Json::array({1}), Json(3)})
        EXPECT_EQ(LRVInquiry::initWithDictionary(other), nullptr) << other;
}

TEST_F(LRVInquiryTest, ArchivesItsCategoryAndDetails) {
    // The nested object shows that details are archived as they are, including elements that are
    // not text.
    auto inquiry = LRVInquiry::initWithDictionary(
        Json{{"category", "Problems"}, {"details", Json::array({"Crash", Json{{"k", 1}}})}});
    auto data = foundation::KeyedArchiver::archivedDataWithRootObject(inquiry);
    auto back = foundation::KeyedUnarchiver::unarchiveObjectWithData(data);
    ASSERT_TRUE(back);
    auto copy = back->objectAs<LRVInquiry>();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->category(), inquiry->category());
    EXPECT_EQ(copy->details(), inquiry->details());
}

}  // namespace

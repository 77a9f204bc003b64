/*
 * Checks that a user object and a plain dictionary give the same identifier and the same log
 * segment through one interface. Whether an identifier belongs to a seller is decided by a
 * replaceable function held in static state, so SetUp installs one that knows only 500.
 */
#include "app/service/LRVSNSUserIdentityProtocol.h"

#include <gtest/gtest.h>

#include "app/service/NSDictionary+LRVSNSUserIdentityProtocol.h"
#include "app/service/User.h"
#include "support/TestFixture.h"

namespace {

class LRVSNSUserIdentityProtocolTest : public testsupport::Fixture {
  protected:
    void SetUp() override {
        Fixture::SetUp();
        // Installed again before each test, which also undoes the nullptr that the last test
        // leaves behind.
        LRVSNSUserIdentityProtocol::setSellerUserIDTest([](std::int64_t id) { return id == 500; });
    }
};

struct DictionaryCase {
    Json dictionary;
    std::int64_t identifier;
    int segment;
};

TEST_F(LRVSNSUserIdentityProtocolTest, PlainDictionaries) {
    // A seller is segment 2 whatever the userType says. Otherwise userType 2 gives 1, any other
    // value that is present gives 0, even an array, and a missing or null one gives -1. Text
    // identifiers are read up to the first character that is not a digit: "12abc" gives 12 and
    // "abc" gives 0.
    const DictionaryCase cases[] = {
        {Json{{"identifier", 123}, {"userType", 2}}, 123, 1},
        {Json{{"identifier", "123"}, {"userType", "2"}}, 123, 1},
        {Json{{"identifier", "12abc"}, {"userType", 1}}, 12, 0},
        {Json{{"identifier", "abc"}, {"userType", 3}}, 0, 0},
        {Json{{"userType", 0}}, 0, 0},
        {Json::object(), 0, -1},
        {Json{{"identifier", nullptr}, {"userType", nullptr}}, 0, -1},
        {Json{{"identifier", 7}, {"userType", Json::array()}}, 7, 0},
        {Json{{"identifier", 500}}, 500, 2},
        {Json{{"identifier", "500"}, {"userType", 2}}, 500, 2},
        {Json::array(), 0, -1},
    };
    for (const auto& c : cases) {
        const LRVSNSUserDictionaryIdentity identity(c.dictionary);
        const LRVSNSUserIdentityProtocol& protocol = identity;
        EXPECT_EQ(protocol.identifier(), c.identifier) << c.dictionary.dump();
        EXPECT_EQ(protocol.accountSegmentTypeForUserLog(), c.segment) << c.dictionary.dump();
    }
}

TEST_F(LRVSNSUserIdentityProtocolTest, UsersAndDictionariesAgree) {
    for (const Json& d :
         {Json{{"identifier", 1}, {"userType", 2}}, Json{{"identifier", 1}},
          Json{{"identifier", 500}, {"userType", 0}}, Json{{"identifier", 2}, {"userType", 1}}}) {
        auto user = User::initWithDictionary(d);
        const LRVSNSUserIdentityProtocol& fromUser = *user;
        const LRVSNSUserDictionaryIdentity fromDictionary(d);
        EXPECT_EQ(fromUser.identifier(), fromDictionary.identifier()) << d.dump();
        EXPECT_EQ(fromUser.accountSegmentTypeForUserLog(),
                  fromDictionary.accountSegmentTypeForUserLog())
            << d.dump();
    }
}

TEST_F(LRVSNSUserIdentityProtocolTest, NobodyIsASellerUntilTheSettingsSaySo) {
    // Without a function even 500 is no seller.
    LRVSNSUserIdentityProtocol::setSellerUserIDTest(nullptr);
    EXPECT_FALSE(LRVSNSUserIdentityProtocol::isSellerUserID(500));
    EXPECT_FALSE(LRVSNSUserIdentityProtocol::isSellerUserID(std::nullopt));
}

}  // namespace

#include <gtest/gtest.h>

#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/UserDefaultsRecord.h"
#include "support/TestFixture.h"

using namespace foundation;

namespace {

class UserDefaultsRecordTest : public testsupport::Fixture {};

// A record that keeps one property under a fixed key of its own.
class FixedKeyRecord : public UserDefaultsRecord {
  public:
    FixedKeyRecord() : UserDefaultsRecord("Sample") {}
    std::string transformKey(const std::string& name) const override {
        return name == "count" ? "FIXED_COUNT" : UserDefaultsRecord::transformKey(name);
    }
};

TEST_F(UserDefaultsRecordTest, PropertiesLiveUnderTheirDerivedKeys) {
    FixedKeyRecord record;
    record.setString("abc", "name");
    record.setInteger(7, "count");
    record.setBool(true, "flag");
    record.setDate(1000.5, "when");
    auto& store = UserDefaults::standard();
    EXPECT_EQ(store.stringForKey("Sample.name"), "abc");
    EXPECT_EQ(store.integerForKey("FIXED_COUNT"), 7);
    EXPECT_TRUE(store.boolForKey("Sample.flag"));
    EXPECT_EQ(store.dateForKey("Sample.when"), 1000.5);
    EXPECT_EQ(record.stringForKey("name"), "abc");
    EXPECT_EQ(record.integerForKey("count"), 7);
    EXPECT_EQ(record.dateForKey("when"), 1000.5);

    record.setString(std::nullopt, "name");
    record.setDate(std::nullopt, "when");
    EXPECT_FALSE(store.objectForKey("Sample.name"));
    EXPECT_FALSE(store.objectForKey("Sample.when"));
    EXPECT_TRUE(record.valueForKey("name").is_null());
}

TEST_F(UserDefaultsRecordTest, RegisteredDefaultsAnswerUntilAValueIsStoredAndAreNeverWritten) {
    FixedKeyRecord record;
    record.registerDefaults(Json{{"flag", true}, {"count", 3}});
    EXPECT_TRUE(record.boolForKey("flag"));
    EXPECT_EQ(record.integerForKey("count"), 3);
    EXPECT_FALSE(UserDefaults::standard().persistentValues().contains("Sample.flag"));
    record.setBool(false, "flag");
    EXPECT_FALSE(record.boolForKey("flag"));
    EXPECT_TRUE(record.save());
}

}  // namespace

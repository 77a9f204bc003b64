/*
 * Checks helpers for declared properties, internal error codes, error descriptions and the backup
 * mark on files. The property and error tests compare returned values, while the backup test needs
 * a real file in the sandbox. Each test runs under a fixture that fixes the language to English,
 * and the property test must declare its class before it asks about it.
 */
#include <gtest/gtest.h>

#include "app/support/LRVInternalError.h"
#include "app/support/NSError+Helper.h"
#include "app/support/NSError+LRVInternalErrorUtility.h"
#include "app/support/NSError+LRVUtilities.h"
#include "app/support/NSFileManager+ignoreBackup.h"
#include "app/support/NSObject+LRVUtilities.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/FileManager.h"
#include "support/TestFixture.h"

namespace {

class ObjectUtilitiesTest : public testsupport::Fixture {
  protected:
    void SetUp() override {
        testsupport::Fixture::SetUp();
        // Set after the base setup, so nothing done there can replace the language.
        foundation::Config::shared().set("languages", "en");
    }
};

TEST_F(ObjectUtilitiesTest, PropertyIntrospection) {
    // The second string of each pair follows Objective-C property attributes: T@ with a quoted
    // name is an object of that class, a bare T@ is an object of no stated class, and Tc is a
    // char.
    LRVUtilities::declareProperties("ObjectUtilitiesTestAccount",
                                    {{"name", "T@\"NSString\",C,N,V_name"},
                                     {"level", "T@\"NSNumber\",&,N"},
                                     {"enabled", "Tc,N,V_enabled"},
                                     {"anything", "T@,&,N"},
                                     {"ghost", "T@\"NoSuchClass\",&,N"}});
    // Keys come back in the order of declaration, not sorted, and include those for which no class
    // can be given.
    EXPECT_EQ(LRVUtilities::allPropertyKeys("ObjectUtilitiesTestAccount"),
              (std::vector<std::string>{"name", "level", "enabled", "anything", "ghost"}));
    EXPECT_EQ(LRVUtilities::classForObjectPropertyKey("ObjectUtilitiesTestAccount", "name"),
              "NSString");
    EXPECT_EQ(LRVUtilities::classForObjectPropertyKey("ObjectUtilitiesTestAccount", "level"),
              "NSNumber");
    // From here on no class can be given: a scalar, an untyped object, a class that does not exist
    // and a key never declared all yield nullopt.
    EXPECT_EQ(LRVUtilities::classForObjectPropertyKey("ObjectUtilitiesTestAccount", "enabled"),
              std::nullopt);
    EXPECT_EQ(LRVUtilities::classForObjectPropertyKey("ObjectUtilitiesTestAccount", "anything"),
              std::nullopt);
    EXPECT_EQ(LRVUtilities::classForObjectPropertyKey("ObjectUtilitiesTestAccount", "ghost"),
              std::nullopt);
    EXPECT_EQ(LRVUtilities::classForObjectPropertyKey("ObjectUtilitiesTestAccount", "undeclared"),
              std::nullopt);
    EXPECT_TRUE(LRVUtilities::allPropertyKeys("Unknown").empty());
}

TEST_F(ObjectUtilitiesTest, InternalErrors) {
    foundation::Error error = LRVInternalErrorUtility::errorWithInternalErrorCode(2);
    EXPECT_EQ(error.domain, "LRVUnternalErrorCode");
    EXPECT_EQ(error.code, 2);
    EXPECT_EQ(error.localizedDescription(), LRVInternalError::errorDescription(2));
    EXPECT_NE(LRVInternalError::errorDefaultString(2).find('2'), std::string::npos);
}

TEST_F(ObjectUtilitiesTest, RemoveUserInfoDropsAddressPieces) {
    foundation::Error error("D", 1);
    std::string description = Helper::removeUserInfo(error);
    EXPECT_EQ(description.find(" UserInfo=0x"), std::string::npos);
    // Our descriptions carry no address; the platform's (and old logs) do.
    EXPECT_EQ(description, error.description());
    // A match takes the space before UserInfo, the eight characters after 0x and the space that
    // follows, which is why the second case closes up to "abc".
    const std::pair<std::string_view, std::string_view> cases[] = {
        {R"(Error Domain=D Code=1 "x" UserInfo=0x8a3c1e0f {NSLocalizedDescription=x})",
         R"(Error Domain=D Code=1 "x"{NSLocalizedDescription=x})"},
        {"a UserInfo=0x00000001 b UserInfo=0xffffffff c", "abc"},
        {"a UserInfo=0x123 b", "a UserInfo=0x123 b"},  // not eight characters
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(Helper::removeUserInfo(text), expected) << text;
}

TEST_F(ObjectUtilitiesTest, SkipBackupNeedsAnItem) {
    auto file = sandbox() / "Documents" / "f.bin";
    foundation::FileManager::writeToFile(std::string_view("x"), file, true);
    EXPECT_TRUE(
        ignoreBackup::addSkipBackupAttributeToItemAtURL(foundation::URL::fileURL(file.string())));
    // The path is never created, so the call reports failure through its result.
    EXPECT_FALSE(ignoreBackup::addSkipBackupAttributeToItemAtURL(
        foundation::URL::fileURL((sandbox() / "nothing").string())));
}

}  // namespace

// The account's typed fields: converted once when a value is set, with the lenient readings
// the stored values have always had, while the stored form stays as it was.

#include <functional>
#include <map>
#include <set>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "app/service/LRVAccountTestSupport.h"
#include "app/service/LRVMutableUserAccount.h"
#include "app/service/LRVUserAccount.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/security/Base64.h"
#include "support/TestFixture.h"

using namespace accounttest;

namespace {

class LRVUserAccountFieldsTest : public testsupport::Fixture {};

// What each getter gives, as Json (null for nullopt), so that one table covers them all.
using Getter = std::function<Json(const LRVUserAccount&)>;

// Keeps the type of the value, so a flag becomes the Json true and not the number 1; the two do
// not compare equal in the table test.
template <typename T>
Json jsonOf(const std::optional<T>& value) {
    return value ? Json(*value) : Json(nullptr);
}

// Maps each account key to its typed getter, under the same names that setValue and valueForKey
// take, so one loop can write by key and read by getter. deviceUUID and deviceLanguageCode return
// plain strings, so they give an empty text where the others give null.
const std::map<std::string, Getter>& getters() {
    using A = LRVUserAccount;
    static const std::map<std::string, Getter> all = {
        {"level", [](const A& a) { return jsonOf(a.level()); }},
        {"deviceUUID", [](const A& a) { return Json(a.deviceUUID()); }},
        {"deviceToken", [](const A& a) { return jsonOf(a.deviceToken()); }},
        {"deviceLanguageCode", [](const A& a) { return Json(a.deviceLanguageCode()); }},
        {"deviceLegacyToken", [](const A& a) { return jsonOf(a.deviceLegacyToken()); }},
        {"devicePushNotificationsEnabled",
         [](const A& a) { return jsonOf(a.devicePushNotificationsEnabled()); }},
        {"SNSIdentifier", [](const A& a) { return jsonOf(a.SNSIdentifier()); }},
        {"SNSToken", [](const A& a) { return jsonOf(a.SNSToken()); }},
        {"SNSDisplayName", [](const A& a) { return jsonOf(a.SNSDisplayName()); }},
        {"SNSDisplayDescription", [](const A& a) { return jsonOf(a.SNSDisplayDescription()); }},
        {"SNSDisplayIconURLString", [](const A& a) { return jsonOf(a.SNSDisplayIconURLString()); }},
        {"SNSDisplayPhotoURLString",
         [](const A& a) { return jsonOf(a.SNSDisplayPhotoURLString()); }},
        {"SNSPhoneNumberHash", [](const A& a) { return jsonOf(a.SNSPhoneNumberHash()); }},
        {"SNSUserName", [](const A& a) { return jsonOf(a.SNSUserName()); }},
        {"SNSUserNameVisibility", [](const A& a) { return jsonOf(a.SNSUserNameVisibility()); }},
        {"SNSPushNotificationFromLikes",
         [](const A& a) { return jsonOf(a.SNSPushNotificationFromLikes()); }},
        {"SNSPushNotificationFromComments",
         [](const A& a) { return jsonOf(a.SNSPushNotificationFromComments()); }},
        {"SNSPushNotificationFromFollows",
         [](const A& a) { return jsonOf(a.SNSPushNotificationFromFollows()); }},
        {"SNSIsEmailAddressVerified",
         [](const A& a) { return jsonOf(a.SNSIsEmailAddressVerified()); }},
        {"SNSIsGRIDSurveyCompleted",
         [](const A& a) { return jsonOf(a.SNSIsGRIDSurveyCompleted()); }},
        {"IDSToken", [](const A& a) { return jsonOf(a.IDSToken()); }},
        {"IDSEmergencyToken", [](const A& a) { return jsonOf(a.IDSEmergencyToken()); }},
        {"IDSUserID", [](const A& a) { return jsonOf(a.IDSUserID()); }},
        {"facebookID", [](const A& a) { return jsonOf(a.facebookID()); }},
        {"facebookToken", [](const A& a) { return jsonOf(a.facebookToken()); }},
        {"facebookName", [](const A& a) { return jsonOf(a.facebookName()); }},
        {"twitterID", [](const A& a) { return jsonOf(a.twitterID()); }},
        {"twitterToken", [](const A& a) { return jsonOf(a.twitterToken()); }},
        {"twitterTokenSecret", [](const A& a) { return jsonOf(a.twitterTokenSecret()); }},
        {"twitterName", [](const A& a) { return jsonOf(a.twitterName()); }},
        {"twitterScreenName", [](const A& a) { return jsonOf(a.twitterScreenName()); }},
    };
    return all;
}

// The reading of a stored value the getters have always given: text from any value for the
// text keys, the number read leniently for the number keys.
Json lenientReading(const std::string& key, const Json& stored) {
    // These number keys are read as true or false; the remaining number keys are read as whole
    // numbers.
    static const std::set<std::string> flags = {
        "devicePushNotificationsEnabled", "SNSIsEmailAddressVerified", "SNSIsGRIDSurveyCompleted"};
    if (LRVUserAccount::dataTypeForKey(key) == LRVUserAccount::DataType::String) {
        auto text = LRVUserAccount::textFromValue(stored);
        // These two fields cannot be empty optionals, so a missing value reads as an empty string.
        if (key == "deviceUUID" || key == "deviceLanguageCode")
            return text.value_or("");
        return jsonOf(text);
    }
    Json number = LRVUserAccount::numberFromValue(stored);
    if (number.is_null())
        return nullptr;
    if (flags.count(key)) {
        // A fraction is compared with zero before anything is cut off: 0.5 would become 0 as a
        // whole number and turn the flag false. A stored -0.0 equals zero and reads as false.
        return number.is_number_float() ? number.get<double>() != 0
                                        : LRVUserAccount::int64FromValue(number) != 0;
    }
    auto integer = LRVUserAccount::int64FromValue(number);
    // An identifier must be positive. A reading of -3 therefore gives no identifier, while the
    // same number stays -3 under "level".
    if (key == "SNSIdentifier" && integer <= 0)
        return nullptr;
    return integer;
}

TEST_F(LRVUserAccountFieldsTest, EveryGetterReadsOddValuesAsTheStoredFormAlwaysRead) {
    // Holds the getter table to the account's own key lists: a key added to the account without an
    // entry here fails at once, instead of being left out of the loop below.
    ASSERT_EQ(getters().size(), LRVUserAccount::keysForKeychain().size() +
                                    LRVUserAccount::keysForUserDefaults().size());
    // Each value is tried on each key, whatever type the key expects. Among them are text with
    // spaces around it, digits followed by letters, fractions, tagged data and dates, a number
    // beyond 32 bits, and 18446744073709551615, the largest unsigned 64-bit number, which does not
    // fit a signed one.
    const Json odd[] = {
        nullptr,
        "",
        "  text ",
        "42",
        "-7",
        "1.5",
        "12abc",
        "0",
        0,
        1,
        -3,
        123456789012345,
        2.75,
        -0.0,
        true,
        false,
        Json::array({1, 2}),
        Json{{"$data", security::Base64::encode(security::bytesOf("tagged"))}},
        Json{{"$date", 1700000000}},
        Json{{"other", 1}},
        18446744073709551615ull,
    };
    for (const auto& [key, getter] : getters()) {
        for (const auto& value : odd) {
            // A new account for each value, so no reading can be left over from the value before.
            LRVUserAccount account;
            account.setValue(value, key);
            // The expected reading starts from what valueForKey returns after the set, not from
            // the raw value, so the typed field is compared with the form the account really
            // holds.
            EXPECT_EQ(getter(account), lenientReading(key, account.valueForKey(key)))
                << key << " = " << value.dump();
        }
        // Set again to no value: the field empties with it.
        LRVUserAccount account;
        // A value comes first so that there is something to clear. On a new account the check
        // would pass even if setting null left the typed field alone.
        account.setValue("5", key);
        account.setValue(nullptr, key);
        EXPECT_EQ(getter(account), lenientReading(key, nullptr)) << key;
    }
}

// An account a previous version stored: every item as text in the keychain, the settings in
// the user defaults in the types they were written with.
TEST_F(LRVUserAccountFieldsTest, AStoredAccountLoadsTypedAndSavesBackUnchanged) {
    // Each row holds the item's name in the keychain, its text and its service. Item names differ
    // from the account's keys: "uuid" is read as deviceUUID and "lirvaneId" as SNSUserName.
    const std::vector<std::tuple<const char*, const char*, const char*>> items = {
        {"level", "1", "Lirvane"},
        {"uuid", kDeviceUUID, "Lirvane"},
        {"locale", "ja", "Lirvane"},
        {"deviceToken", "ab12cd", "Lirvane"},
        {"identifier", "4242", "Lirvane"},
        {"snsToken", "service-token", "Lirvane"},
        {"displayName", "12345", "Lirvane"},
        {"lirvaneId", "hanako", "Lirvane"},
        {"snsIsEmailAddressVerified", "1", "Lirvane"},
        {"snsIsGRIDSurveyCompleted", "0", "Lirvane"},
        {"idsToken", "ids-token", "LirvaneIDS"},
        {"emergencyToken", kEmergencyToken, "LirvaneIDS"},
        {"idsUserId", "ids-user", "LirvaneIDS"},
        {"twitterId", "777", "Lirvane"},
        {"twitterToken", "tw-token", "Lirvane"},
        {"twitterTokenSecret", "tw-secret", "Lirvane"},
    };
    for (const auto& [item, text, service] : items)
        storeItem(item, text, service);
    auto& defaults = foundation::UserDefaults::standard();
    defaults.setBool(true, "setting_Notification");
    // The visibility is stored as text although its getter gives a number, which makes it possible
    // to see below whether saving changes the stored type.
    defaults.setObject("2", "LRVUserAccount.SNSUserNameVisibility");
    defaults.setInteger(0, "LRVUserAccount.SNSPushNotificationFromLikes");

    auto account = LRVUserAccount::initWithSavedAttributes();
    EXPECT_EQ(account->level(), 1);
    EXPECT_TRUE(account->isSNSUser());
    EXPECT_EQ(account->deviceUUID(), kDeviceUUID);
    EXPECT_EQ(account->deviceLanguageCode(), "ja");
    EXPECT_EQ(account->SNSIdentifier(), 4242);
    EXPECT_EQ(account->SNSDisplayName(), "12345") << "a name of digits stays text";
    EXPECT_EQ(account->SNSUserName(), "hanako");
    EXPECT_EQ(account->SNSIsEmailAddressVerified(), true);
    EXPECT_EQ(account->SNSIsGRIDSurveyCompleted(), false);
    EXPECT_EQ(account->twitterID(), "777");
    EXPECT_FALSE(account->facebookID());
    EXPECT_EQ(account->devicePushNotificationsEnabled(), true);
    EXPECT_EQ(account->SNSUserNameVisibility(), 2);
    // A stored 0 is a value, so this optional is set. The setting for follows was never stored, so
    // its optional is empty.
    EXPECT_EQ(account->SNSPushNotificationFromLikes(), 0);
    EXPECT_FALSE(account->SNSPushNotificationFromFollows());
    EXPECT_TRUE(account->pushNotificationsEnabled());
    // The stored form: numbers for the number keys, text for the others.
    EXPECT_EQ(account->valueForKey("SNSIdentifier"), Json(4242));
    // The name consists of digits only, but its key is a text key, so the stored form must not
    // turn into the number 12345.
    EXPECT_EQ(account->valueForKey("SNSDisplayName"), Json("12345"));
    EXPECT_EQ(account->valueForKey("twitterID"), Json("777"));

    // A change of one value rewrites that item only; everything else reads back as stored.
    foundation::Error error;
    // The change is made on a mutable copy inside the transaction, and the account shows the new
    // name once the call has succeeded.
    ASSERT_TRUE(account->updateAccountWithTransaction(
        [](LRVMutableUserAccount& copy) { copy.setSNSDisplayName("Hanako"); }, &error))
        << error.localizedDescription();
    EXPECT_EQ(account->SNSDisplayName(), "Hanako");
    // Compares each item with the text it started from, so an identifier or a flag that was read
    // as a number must still be stored as "4242", "1" or "0".
    for (const auto& [item, text, service] : items) {
        if (std::string(item) == "displayName")
            EXPECT_EQ(storedItem(item, service), "Hanako");
        else
            EXPECT_EQ(storedItem(item, service), text) << item;
    }
    // The user defaults keep the text "2" as well: saving must not replace it with the number that
    // the getter gives.
    EXPECT_EQ(defaults.objectForKey("LRVUserAccount.SNSUserNameVisibility"),
              std::optional<Json>(Json("2")));

    // Loads a second account from the stores and compares all getters, so a value that changed
    // only in memory, or was saved in a form that reads differently, is noticed.
    auto reloaded = LRVUserAccount::initWithSavedAttributes();
    for (const auto& [key, getter] : getters())
        EXPECT_EQ(getter(*reloaded), getter(*account)) << key;
}

}  // namespace

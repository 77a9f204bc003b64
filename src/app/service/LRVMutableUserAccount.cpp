/*
 * Holds account values in one map keyed by property name and changes related fields together.
 * Writes to the map pass through setValue, which drops unknown names and turns null into an erase,
 * so the map never contains a null. The level works with the other fields: 0 goes with no member,
 * 1 with a member or token-server data, and the repair and fill-in methods bring it into line with
 * the identifier and the token-server group. Link data for Facebook and Twitter is tied to its id,
 * so a different id wipes the group before new values go in.
 */
#include "app/service/LRVMutableUserAccount.h"

#include "app/service/LRVAccountManager.h"
#include "app/service/LRVUserAccount.h"
#include "app/support/NSString+LRVUtilities.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Locale.h"
#include "platform/graphics/Image.h"

namespace {

// The blank check, the complete check and the wipe share this list, so a key added to the group
// takes part in all three.
const std::vector<std::string>& tokenServerKeys() {
    return LRVUserAccount::keysInGroup(LRVUserAccount::KeyGroup::TokenServer);
}

// A member of a dictionary, null when absent.
Json memberOf(const Json& dictionary, const char* key) {
    // An absent member and one that is present with null look the same in the result. Callers that
    // must tell them apart ask has() first.
    auto it = dictionary.find(key);
    return it == dictionary.end() ? Json(nullptr) : *it;
}

bool has(const Json& dictionary, const char* key) {
    return dictionary.contains(key);
}

// Token and name arguments of the link operations: converted to text, null when that
// gives nothing.
Json textOrNull(const Json& value) {
    auto text = LRVUserAccount::textFromValue(value);
    return text ? Json(*text) : Json(nullptr);
}

// The integer value of a level, nullopt for none.
std::optional<std::int64_t> levelValue(const Json& level) {
    return LRVUserAccount::optionalInt64FromValue(level);
}

}  // namespace

// Null values leave no entry behind, so the copy holds just the keys for which the account has a
// value.
LRVMutableUserAccount::LRVMutableUserAccount(const LRVUserAccount& account) {
    for (const auto& key : LRVUserAccount::keysForUserDefaults()) {
        setValue(account.valueForKey(key), key);
    }
    for (const auto& key : LRVUserAccount::keysForKeychain()) {
        setValue(account.valueForKey(key), key);
    }
}

Json LRVMutableUserAccount::valueForKey(const std::string& key) const {
    auto it = values_.find(key);
    return it == values_.end() ? Json(nullptr) : it->second;
}

void LRVMutableUserAccount::setValue(const Json& value, const std::string& key) {
    // A name without a data type is ignored without a sign. A misspelt key in one of the tables
    // below would therefore lose its value silently.
    if (LRVUserAccount::dataTypeForKey(key) == LRVUserAccount::DataType::None)
        return;
    // Erasing instead of storing null keeps a cleared value equal to one that was never set when
    // operator== compares the maps.
    if (value.is_null()) {
        values_.erase(key);
    } else {
        values_[key] = value;
    }
}

std::string LRVMutableUserAccount::loggingDescription() const {
    std::string text = "{\n";
    auto line = [&](const std::string& key) {
        // Whether a value is held, never the value: most of them are credentials.
        text +=
            foundation::format("    %@ = %@;\n", key, valueForKey(key).is_null() ? "nil" : "<set>");
    };
    for (const auto& key : LRVUserAccount::keysForKeychain())
        line(key);
    for (const auto& key : LRVUserAccount::keysForUserDefaults())
        line(key);
    // The icon lives outside the map and belongs to neither key list, so it needs its own line.
    text += foundation::format("    cachedSNSDisplayIcon = %@;\n",
                               cachedSNSDisplayIcon_ ? "<image>" : "nil");
    text += "}";
    return text;
}

// An identifier that gives no number counts as missing, and so do 0 and negative numbers; 42
// counts as a member.
bool LRVMutableUserAccount::hasPositiveIdentifier() const {
    Json number = LRVUserAccount::numberFromValue(SNSIdentifier());
    return !number.is_null() && LRVUserAccount::int64FromValue(number) > 0;
}

bool LRVMutableUserAccount::tokenServerFieldsBlank() const {
    for (const auto& key : tokenServerKeys()) {
        if (!LRVUserAccount::isBlankValue(valueForKey(key)))
            return false;
    }
    return true;
}

// Not the opposite of tokenServerFieldsBlank: with some fields filled and others blank, both
// return false. repairLevelIfNeeded relies on that third state.
bool LRVMutableUserAccount::tokenServerFieldsComplete() const {
    for (const auto& key : tokenServerKeys()) {
        if (LRVUserAccount::isBlankValue(valueForKey(key)))
            return false;
    }
    return true;
}

// Judges the level by two facts: whether a positive identifier exists and how far the token-server
// fields are filled. A false result is possible only at level 1, when the fields are partly filled
// or are complete without an identifier; nothing is changed then.
bool LRVMutableUserAccount::repairLevelIfNeeded() {
    auto current = levelValue(level());
    // An empty optional equals neither 0 nor 1, so a missing level passes both branches and
    // reaches the end. At level 0, an identifier of 42 raises the level to 1; with no identifier
    // and blank token-server fields it stays 0 and a leftover SNSToken is removed.
    if (current == 0) {
        if (tokenServerFieldsBlank() && !hasPositiveIdentifier()) {
            setSNSToken(nullptr);
        } else {
            setLevel(1);
        }
        return true;
    }
    if (current == 1) {
        if (tokenServerFieldsBlank() && !hasPositiveIdentifier()) {
            setLevel(0);
            return true;
        }
        if (tokenServerFieldsComplete()) {
            if (!hasPositiveIdentifier())
                return false;
            if (LRVUserAccount::isBlankValue(SNSToken()))
                setSNSToken("a");
            return true;
        }
        return false;
    }
    // Reached with a missing level or a number other than 0 and 1; a level of 3, for example,
    // becomes 1 without a look at the other fields.
    setLevel(1);
    return true;
}

bool LRVMutableUserAccount::setDeviceRequiredAttributesIfNeeded() {
    auto languages = foundation::Locale::preferredLanguages();
    // Overwritten on each call, so it follows a language change on the device; with no preferred
    // language the old code is erased.
    setDeviceLanguageCode(languages.empty() ? Json(nullptr) : Json(languages.front()));

    // A missing level is derived from the data: a positive identifier or a non-blank token-server
    // field gives 1, neither gives 0. A level that is present skips this block, including the link
    // clean-up inside it.
    if (level().is_null()) {
        if (hasPositiveIdentifier()) {
            setLevel(1);
        } else if (tokenServerFieldsBlank()) {
            setLevel(0);
        } else {
            setLevel(1);
        }
        if (levelValue(level()) == 1) {
            // A link is kept only when it is whole. An id without its token clears the entire
            // group, and Twitter needs its token secret as well.
            if (LRVUserAccount::isBlankValue(facebookID()) ||
                LRVUserAccount::isBlankValue(facebookToken()))
                setFacebookAttributesInvalid();
            if (LRVUserAccount::isBlankValue(twitterID()) ||
                LRVUserAccount::isBlankValue(twitterToken()) ||
                LRVUserAccount::isBlankValue(twitterTokenSecret())) {
                setTwitterAttributesInvalid();
            }
        } else {
            setLevelToROMDeleteIDSInfo(true);
        }
    }
    // Runs for stored levels too: 3 becomes 1, while 0 and 1 stay as they are.
    if (auto current = levelValue(level()); current && *current > 1)
        setLevel(1);

    // The result speaks of the UUID alone; a changed language or level still returns false.
    if (LRVUserAccount::isBlankValue(deviceUUID())) {
        setDeviceUUID(LRVUtilities::randomUUIDString());
        return true;
    }
    return false;
}

// Sets level 0 and clears the member and both link groups. With false the token-server fields
// survive, which lets setLevelToSNSWithSNSIdentifier use this as a reset before it writes its own
// tokens.
void LRVMutableUserAccount::setLevelToROMDeleteIDSInfo(bool deleteIDSInfo) {
    setLevel(0);
    for (const auto& key : LRVUserAccount::keysInGroup(LRVUserAccount::KeyGroup::Member))
        setValue(nullptr, key);
    if (deleteIDSInfo) {
        for (const auto& key : tokenServerKeys())
            setValue(nullptr, key);
    }
    setFacebookAttributesInvalid();
    setTwitterAttributesInvalid();
}

void LRVMutableUserAccount::setFacebookAttributesInvalid() {
    for (const auto& key : LRVUserAccount::keysInGroup(LRVUserAccount::KeyGroup::Facebook))
        setValue(nullptr, key);
}

void LRVMutableUserAccount::setTwitterAttributesInvalid() {
    for (const auto& key : LRVUserAccount::keysInGroup(LRVUserAccount::KeyGroup::Twitter))
        setValue(nullptr, key);
}

void LRVMutableUserAccount::setLevelToSNSWithSNSIdentifier(
    const Json& identifier, const Json& token, const Json& displayName,
    const Json& encryptedIDSToken, const Json& encryptedIDSEmergencyToken, const Json& userID) {
    // The same identifier keeps profile and links: with 42 stored, a login as 42 skips the reset,
    // while 43 triggers it. With no stored identifier the reset runs as well.
    if (SNSIdentifier().is_null() || SNSIdentifier() != identifier) {
        // Nothing of the previous member may stay with the new one.
        setLevelToROMDeleteIDSInfo(false);
    }
    setLevel(1);
    setSNSIdentifier(identifier);
    setSNSToken(token);
    setSNSDisplayName(displayName);

    // The emergency token has to be deciphered and stored first, because deciphering the IDSToken
    // takes it as input. A token that cannot be deciphered is stored as null, which erases the
    // earlier one.
    auto emergencyToken = LRVAccountManager::decryptIDSEmergencyToken(encryptedIDSEmergencyToken);
    setIDSEmergencyToken(emergencyToken ? Json(*emergencyToken) : Json(nullptr));
    auto plainToken = LRVAccountManager::decryptIDSToken(encryptedIDSToken, IDSEmergencyToken());
    setIDSToken(plainToken ? Json(*plainToken) : Json(nullptr));
    setIDSUserID(userID);
}

void LRVMutableUserAccount::setFacebookAttributesWithFacebookID(const Json& identifier,
                                                                const Json& token,
                                                                const Json& name) {
    auto current = LRVUserAccount::textFromValue(facebookID());
    auto given = LRVUserAccount::textFromValue(identifier);
    // Ids are compared as text. With "10" stored and "10" given, a missing token or name leaves
    // the old one in place; with "11" given, or an id that yields no text, the group is emptied
    // first so nothing of the other account remains.
    if (!current || !given || *current != *given)
        setFacebookAttributesInvalid();
    setFacebookID(identifier);
    if (Json text = textOrNull(token); !text.is_null())
        setFacebookToken(text);
    if (Json text = textOrNull(name); !text.is_null())
        setFacebookName(text);
}

void LRVMutableUserAccount::setTwitterAttributesWithTwitterID(const Json& identifier,
                                                              const Json& token,
                                                              const Json& tokenSecret,
                                                              const Json& name,
                                                              const Json& screenName) {
    auto current = LRVUserAccount::textFromValue(twitterID());
    auto given = LRVUserAccount::textFromValue(identifier);
    // Follows the Facebook rule: a changed id empties the group, and each of the four values below
    // replaces the stored one only if it yields text.
    if (!current || !given || *current != *given)
        setTwitterAttributesInvalid();
    setTwitterID(identifier);
    if (Json text = textOrNull(token); !text.is_null())
        setTwitterToken(text);
    if (Json text = textOrNull(tokenSecret); !text.is_null())
        setTwitterTokenSecret(text);
    if (Json text = textOrNull(name); !text.is_null())
        setTwitterName(text);
    if (Json text = textOrNull(screenName); !text.is_null())
        setTwitterScreenName(text);
}

void LRVMutableUserAccount::setRenewedSNSToken(const Json& token) {
    // A blank renewal is ignored, so the current token stays in use.
    if (!LRVUserAccount::isBlankValue(token))
        setSNSToken(token);
}

void LRVMutableUserAccount::applyFacebookValues(const Json& values) {
    // Three cases: without facebookId nothing changes, even if a token or name is given; a blank
    // id removes the link; another id stores it.
    if (!has(values, "facebookId"))
        return;
    Json identifier = memberOf(values, "facebookId");
    if (LRVUserAccount::isBlankValue(identifier)) {
        setFacebookAttributesInvalid();
    } else {
        setFacebookAttributesWithFacebookID(identifier, memberOf(values, "facebookToken"),
                                            memberOf(values, "facebookName"));
    }
}

void LRVMutableUserAccount::applyTwitterValues(const Json& values) {
    // As with Facebook, the id decides: token, secret and names are ignored when twitterId is
    // absent.
    if (!has(values, "twitterId"))
        return;
    Json identifier = memberOf(values, "twitterId");
    if (LRVUserAccount::isBlankValue(identifier)) {
        setTwitterAttributesInvalid();
    } else {
        setTwitterAttributesWithTwitterID(
            identifier, memberOf(values, "twitterToken"), memberOf(values, "twitterTokenSecret"),
            memberOf(values, "twitterName"), memberOf(values, "twitterScreenName"));
    }
}

void LRVMutableUserAccount::setSNSAttributesFromRequestParameters(const Json& parameters) {
    if (!parameters.is_object())
        return;
    static const std::pair<const char*, const char*> kTable[] = {
        {"displayName", "SNSDisplayName"},
        {"description", "SNSDisplayDescription"},
        {"phoneNumber", "SNSPhoneNumberHash"},
        {"lirvaneId", "SNSUserName"},
    };
    // Only names present in the request are touched, and one sent as null erases its value, so an
    // update of displayName leaves the description alone.
    for (const auto& [name, key] : kTable) {
        if (has(parameters, name))
            setValue(memberOf(parameters, name), key);
    }
    applyFacebookValues(parameters);
    applyTwitterValues(parameters);
}

void LRVMutableUserAccount::setSNSAttributesFromResponseJSON(const Json& json) {
    if (!json.is_object())
        return;
    static const std::pair<const char*, const char*> kKeptWhenAbsent[] = {
        {"displayName", "SNSDisplayName"},       {"description", "SNSDisplayDescription"},
        {"iconFile", "SNSDisplayIconURLString"}, {"iconFileFullsize", "SNSDisplayPhotoURLString"},
        {"phoneNumber", "SNSPhoneNumberHash"},   {"lirvaneId", "SNSUserName"},
    };
    // Written whether present or not: a response without pushLikeType erases
    // SNSPushNotificationFromLikes, whereas one without displayName keeps the stored name.
    static const std::pair<const char*, const char*> kAlwaysStored[] = {
        {"openLirvaneIdType", "SNSUserNameVisibility"},
        {"pushLikeType", "SNSPushNotificationFromLikes"},
        {"pushCommentType", "SNSPushNotificationFromComments"},
        {"pushFollowType", "SNSPushNotificationFromFollows"},
    };
    for (const auto& [name, key] : kKeptWhenAbsent) {
        if (has(json, name))
            setValue(memberOf(json, name), key);
    }
    for (const auto& [name, key] : kAlwaysStored)
        setValue(memberOf(json, name), key);
    applyFacebookValues(json);
    applyTwitterValues(json);
}

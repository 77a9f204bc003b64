#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/foundation/Json.h"

namespace graphics {
class Image;
}

class LRVUserAccount;

// The editable copy of the device account that a transaction hands to its callback.
// Setters store values exactly as given (null for "no value"); the account normalises
// them when the transaction saves. The operations change groups of fields together.
class LRVMutableUserAccount {
  public:
    // A copy of every keychain and user-defaults value of the account, without an icon.
    explicit LRVMutableUserAccount(const LRVUserAccount& account);
    // An empty copy: every value null.
    LRVMutableUserAccount() = default;

    // Same values and the same icon object.
    bool operator==(const LRVMutableUserAccount& other) const = default;

    // A debug description naming every property and whether it holds a value; the
    // values are never printed.
    std::string loggingDescription() const;

    // YES when the level now fits the other fields.
    bool repairLevelIfNeeded();
    // Fills in the device language, a missing level and a missing device UUID; YES when
    // a new device UUID was made.
    bool setDeviceRequiredAttributesIfNeeded();
    void setLevelToROMDeleteIDSInfo(bool deleteIDSInfo);
    void setFacebookAttributesInvalid();
    void setTwitterAttributesInvalid();
    // Stores a member after sign-up or login; the two tokens arrive enciphered.
    void setLevelToSNSWithSNSIdentifier(const Json& SNSIdentifier, const Json& SNSToken,
                                        const Json& SNSDisplayName, const Json& encryptedIDSToken,
                                        const Json& encryptedIDSEmergencyToken,
                                        const Json& IDSUserID);
    void setFacebookAttributesWithFacebookID(const Json& facebookID, const Json& facebookToken,
                                             const Json& facebookName);
    void setTwitterAttributesWithTwitterID(const Json& twitterID, const Json& twitterToken,
                                           const Json& twitterTokenSecret, const Json& twitterName,
                                           const Json& twitterScreenName);
    void setRenewedSNSToken(const Json& SNSToken);
    void setSNSAttributesFromRequestParameters(const Json& parameters);
    void setSNSAttributesFromResponseJSON(const Json& json);

    // Values by property name (null for unknown names and for no value).
    Json valueForKey(const std::string& key) const;
    void setValue(const Json& value, const std::string& key);

    std::shared_ptr<graphics::Image> cachedSNSDisplayIcon() const { return cachedSNSDisplayIcon_; }
    void setCachedSNSDisplayIcon(std::shared_ptr<graphics::Image> icon) {
        cachedSNSDisplayIcon_ = std::move(icon);
    }

#define LRV_MUTABLE_PROPERTY(name, Name) \
    Json name() const {                  \
        return valueForKey(#name);       \
    }                                    \
    void set##Name(const Json& value) {  \
        setValue(value, #name);          \
    }

    LRV_MUTABLE_PROPERTY(level, Level)
    LRV_MUTABLE_PROPERTY(deviceUUID, DeviceUUID)
    LRV_MUTABLE_PROPERTY(deviceLanguageCode, DeviceLanguageCode)
    LRV_MUTABLE_PROPERTY(SNSIdentifier, SNSIdentifier)
    LRV_MUTABLE_PROPERTY(SNSToken, SNSToken)
    LRV_MUTABLE_PROPERTY(IDSToken, IDSToken)
    LRV_MUTABLE_PROPERTY(IDSEmergencyToken, IDSEmergencyToken)
    LRV_MUTABLE_PROPERTY(IDSUserID, IDSUserID)
    LRV_MUTABLE_PROPERTY(facebookID, FacebookID)
    LRV_MUTABLE_PROPERTY(facebookToken, FacebookToken)
    LRV_MUTABLE_PROPERTY(facebookName, FacebookName)
    LRV_MUTABLE_PROPERTY(twitterID, TwitterID)
    LRV_MUTABLE_PROPERTY(twitterToken, TwitterToken)
    LRV_MUTABLE_PROPERTY(twitterTokenSecret, TwitterTokenSecret)
    LRV_MUTABLE_PROPERTY(twitterName, TwitterName)
    LRV_MUTABLE_PROPERTY(twitterScreenName, TwitterScreenName)
    LRV_MUTABLE_PROPERTY(deviceToken, DeviceToken)
    LRV_MUTABLE_PROPERTY(deviceLegacyToken, DeviceLegacyToken)
    LRV_MUTABLE_PROPERTY(devicePushNotificationsEnabled, DevicePushNotificationsEnabled)
    LRV_MUTABLE_PROPERTY(SNSDisplayName, SNSDisplayName)
    LRV_MUTABLE_PROPERTY(SNSDisplayDescription, SNSDisplayDescription)
    LRV_MUTABLE_PROPERTY(SNSDisplayIconURLString, SNSDisplayIconURLString)
    LRV_MUTABLE_PROPERTY(SNSDisplayPhotoURLString, SNSDisplayPhotoURLString)
    LRV_MUTABLE_PROPERTY(SNSPhoneNumberHash, SNSPhoneNumberHash)
    LRV_MUTABLE_PROPERTY(SNSUserName, SNSUserName)
    LRV_MUTABLE_PROPERTY(SNSUserNameVisibility, SNSUserNameVisibility)
    LRV_MUTABLE_PROPERTY(SNSPushNotificationFromLikes, SNSPushNotificationFromLikes)
    LRV_MUTABLE_PROPERTY(SNSPushNotificationFromComments, SNSPushNotificationFromComments)
    LRV_MUTABLE_PROPERTY(SNSPushNotificationFromFollows, SNSPushNotificationFromFollows)
    LRV_MUTABLE_PROPERTY(SNSIsEmailAddressVerified, SNSIsEmailAddressVerified)
    LRV_MUTABLE_PROPERTY(SNSIsGRIDSurveyCompleted, SNSIsGRIDSurveyCompleted)

#undef LRV_MUTABLE_PROPERTY

  private:
    bool hasPositiveIdentifier() const;
    bool tokenServerFieldsBlank() const;
    bool tokenServerFieldsComplete() const;
    void applyFacebookValues(const Json& values);
    void applyTwitterValues(const Json& values);

    std::map<std::string, Json> values_;
    std::shared_ptr<graphics::Image> cachedSNSDisplayIcon_;
};

/*
 * Holds one service user as a set of optional fields, where nullopt means that the source gave no
 * value. Loading, refreshing and decoding fill the fields in place, and the setters change one
 * field each without saving or telling anyone. The derived questions read the fields afresh, so
 * they follow a setter at once. Through its second base the class also serves wherever a mere user
 * identity is asked for, such as the target of a follow request.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/service/LRVSNSUserIdentityProtocol.h"
#include "app/service/ModelObject.h"

// A forward declaration is enough, since this header takes LRVUser by reference only.
class LRVUser;

// A user of the service as its answers describe one.
class User : public ModelObject, public LRVSNSUserIdentityProtocol {
  public:
    // nullptr for anything but a dictionary. A user the reader follows (other than the
    // reader) is recorded as a mention candidate.
    static std::shared_ptr<User> initWithDictionary(const Json& dictionary);
    // A user from a mention-candidate record: identifier, public ID, names, description
    // and image URLs; nothing else.
    static std::shared_ptr<User> newWithLRVUser(const LRVUser& record);

    // A new field that should survive archiving has to be added to both of these methods, and to
    // readKeys as well if the service sends it.
    void encodeWithCoder(foundation::KeyedArchiver& coder) const override;
    void initWithCoder(foundation::KeyedUnarchiver& coder) override;

    // Refreshes a known user from a dictionary with the same identifier: every key is read
    // again (a missing key clears its property); the local cache path and the friend-search
    // flag stay, and no mention candidate is written. Anything else changes nothing.
    void setPropertiesFromDictionary(const Json& dictionary);

    // Derived.
    bool isMySelf() const;
    // The follow flag is set and the user is not the reader; an unset flag counts as not followed.
    bool isFollow() const;
    // userType when it is 0, 1 or 2; else 0.
    unsigned snsUserType() const;
    // The public ID is present and not empty.
    bool hasLirvaneId() const;
    // A banner image is named and snsUserType() is 2; either one alone is not enough.
    bool hasBanner() const;
    // Judged by the identifier alone, not by userType.
    bool isSeller() const;
    // UserFollowManager stamps this number as the target's segment, read at the moment the follow
    // is sent.
    int accountSegmentTypeForUserLog() const override;

    // A user without an identifier is neither the reader nor refreshable from a dictionary.
    std::optional<std::int64_t> identifier() const override { return identifier_; }
    // Also changes which dictionaries setPropertiesFromDictionary() accepts and what isMySelf()
    // and isSeller() answer.
    void setIdentifier(std::optional<std::int64_t> v) { identifier_ = v; }
    // Text from the service's "userID" key; the identity checks use the numeric identifier()
    // instead.
    const std::optional<std::string>& userID() const { return userID_; }
    void setUserID(std::optional<std::string> v) { userID_ = std::move(v); }
    const std::optional<std::string>& displayName() const { return displayName_; }
    void setDisplayName(std::optional<std::string> v) { displayName_ = std::move(v); }
    const std::optional<std::string>& lirvaneId() const { return lirvaneId_; }
    void setLirvaneId(std::optional<std::string> v) { lirvaneId_ = std::move(v); }
    // Three states: followed, not followed, or nullopt when the source did not say.
    std::optional<bool> follow() const { return follow_; }
    // Sets the flag alone: no request is sent and no mention candidate is recorded.
    void setFollow(std::optional<bool> v) { follow_ = v; }
    std::optional<std::int64_t> followersCount() const { return followersCount_; }
    // Independent of setFollow(): the count does not move with the flag, so a caller changing one
    // has to set the other.
    void setFollowersCount(std::optional<std::int64_t> v) { followersCount_ = v; }
    std::optional<std::int64_t> followsCount() const { return followsCount_; }
    void setFollowsCount(std::optional<std::int64_t> v) { followsCount_ = v; }
    std::optional<std::int64_t> photosCount() const { return photosCount_; }
    void setPhotosCount(std::optional<std::int64_t> v) { photosCount_ = v; }
    const std::optional<std::string>& displayDescription() const { return displayDescription_; }
    void setDisplayDescription(std::optional<std::string> v) { displayDescription_ = std::move(v); }
    const std::optional<std::string>& iconFile() const { return iconFile_; }
    void setIconFile(std::optional<std::string> v) { iconFile_ = std::move(v); }
    const std::optional<std::string>& localCachePath() const { return localCachePath_; }
    void setLocalCachePath(std::optional<std::string> v) { localCachePath_ = std::move(v); }
    std::optional<std::int64_t> likePhotosCount() const { return likePhotosCount_; }
    void setLikePhotosCount(std::optional<std::int64_t> v) { likePhotosCount_ = v; }
    const std::optional<std::string>& bannerImage() const { return bannerImage_; }
    void setBannerImage(std::optional<std::string> v) { bannerImage_ = std::move(v); }
    const std::optional<std::string>& bannerUrl() const { return bannerUrl_; }
    void setBannerUrl(std::optional<std::string> v) { bannerUrl_ = std::move(v); }
    // The number as received, possibly outside 0 to 2; snsUserType() gives the bounded form.
    std::optional<std::int64_t> userType() const { return userType_; }
    void setUserType(std::optional<std::int64_t> v) { userType_ = v; }
    const std::optional<std::string>& iconFileFullsize() const { return iconFileFullsize_; }
    void setIconFileFullsize(std::optional<std::string> v) { iconFileFullsize_ = std::move(v); }
    std::optional<std::int64_t> mutualFriendsCount() const { return mutualFriendsCount_; }
    void setMutualFriendsCount(std::optional<std::int64_t> v) { mutualFriendsCount_ = v; }
    std::optional<bool> block() const { return block_; }
    void setBlock(std::optional<bool> v) { block_ = v; }
    const std::optional<std::string>& backgroundImage() const { return backgroundImage_; }
    void setBackgroundImage(std::optional<std::string> v) { backgroundImage_ = std::move(v); }
    const std::optional<std::string>& shopPremiumsUrl() const { return shopPremiumsUrl_; }
    void setShopPremiumsUrl(std::optional<std::string> v) { shopPremiumsUrl_ = std::move(v); }
    // Set by the friend search; never archived.
    bool isLirvaneUser() const { return isLirvaneUser_; }
    void setIsLirvaneUser(bool v) { isLirvaneUser_ = v; }

  protected:
    // Fills the fields without comparing identifiers, unlike setPropertiesFromDictionary().
    void loadDictionary(const Json& dictionary) override;

  private:
    // Overwrites the service's fields unconditionally; the caller decides beforehand whether the
    // dictionary belongs to this user.
    void readKeys(const Json& dictionary);

    std::optional<std::int64_t> identifier_;
    std::optional<std::string> userID_;
    std::optional<std::string> displayName_;
    std::optional<std::string> lirvaneId_;
    std::optional<bool> follow_;
    std::optional<std::int64_t> followersCount_;
    std::optional<std::int64_t> followsCount_;
    std::optional<std::int64_t> photosCount_;
    std::optional<std::string> displayDescription_;
    std::optional<std::string> iconFile_;
    // A value of this device: archived, but not read from the service's dictionaries.
    std::optional<std::string> localCachePath_;
    std::optional<std::int64_t> likePhotosCount_;
    // This one decides hasBanner(); bannerUrl_ beside it is not consulted there.
    std::optional<std::string> bannerImage_;
    std::optional<std::string> bannerUrl_;
    std::optional<std::int64_t> userType_;
    std::optional<std::string> iconFileFullsize_;
    std::optional<std::int64_t> mutualFriendsCount_;
    std::optional<bool> block_;
    std::optional<std::string> backgroundImage_;
    std::optional<std::string> shopPremiumsUrl_;
    // The one plain bool among the fields: it starts false and has no "unknown" state.
    bool isLirvaneUser_ = false;
};

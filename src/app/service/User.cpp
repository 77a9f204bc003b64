/*
 * Fills a user from service JSON, from a mention-candidate record or from a keyed archive, and
 * answers questions derived from its fields. Both JSON paths meet in readKeys, but only the first
 * load goes on to record a followed user as a mention candidate. The two archive methods mirror
 * each other key by key, and their names are not all those of the JSON. Derived answers are worked
 * out at each call from the optional fields and, where the reader's own identity matters, from the
 * current account.
 */
#include "app/service/User.h"

#include "app/service/LRVAccountManager.h"
#include "app/service/LRVUser.h"
#include "app/service/LRVUserAccount.h"
#include "app/service/NSDictionary+LRVSNSUserIdentityProtocol.h"

namespace {
// Nothing reads this constant: it exists so that its initialiser registers the class under the
// name "User" at program start.
const bool userRegistered = foundation::Coding::registerClass<User>("User");

bool isNonEmpty(const std::optional<std::string>& text) {
    return text && !text->empty();
}
}  // namespace

std::shared_ptr<User> User::initWithDictionary(const Json& dictionary) {
    return make<User>(dictionary);
}

// Starts from an empty user and does not go through loadDictionary, so building one from a
// candidate record does not write that record again. The follow flag stays unset, so isFollow()
// answers false for the result.
std::shared_ptr<User> User::newWithLRVUser(const LRVUser& record) {
    auto user = std::make_shared<User>();
    // The record's identifier is wrapped in JSON because the converter takes an identifier value
    // in that form.
    user->identifier_ =
        LRVSNSUserDictionaryIdentity::numberFromIdentifierValue(Json(record.identifier));
    user->lirvaneId_ = record.lirvaneId;
    user->displayName_ = record.displayName;
    user->displayDescription_ = record.displayDiscription;
    user->iconFile_ = record.iconFile;
    user->iconFileFullsize_ = record.iconFileFullsize;
    user->bannerUrl_ = record.bannerUrl;
    return user;
}

void User::loadDictionary(const Json& dictionary) {
    // Has to come first: isFollow() below reads the follow flag and the identifier set here.
    readKeys(dictionary);
    // Followed users are offered as mention candidates.
    if (isFollow())
        LRVUser::createOrUpdateWithUser(*this);
}

void User::readKeys(const Json& d) {
    identifier_ = numberForKey(d, "identifier");
    userID_ = stringForKey(d, "userID");
    displayName_ = stringForKey(d, "displayName");
    lirvaneId_ = stringForKey(d, "lirvaneId");
    follow_ = flagForKey(d, "follow");
    // The service's key is "followerCount", while the archive's is "followersCount"; the two
    // spellings must stay as they are.
    followersCount_ = numberForKey(d, "followerCount");
    followsCount_ = numberForKey(d, "followsCount");
    photosCount_ = numberForKey(d, "photosCount");
    displayDescription_ = stringForKey(d, "description");
    iconFile_ = stringForKey(d, "iconFile");
    likePhotosCount_ = numberForKey(d, "likePhotosCount");
    bannerImage_ = stringForKey(d, "bannerImage");
    bannerUrl_ = stringForKey(d, "bannerUrl");
    userType_ = numberForKey(d, "userType");
    iconFileFullsize_ = stringForKey(d, "iconFileFullsize");
    mutualFriendsCount_ = numberForKey(d, "mutualFriendsCount");
    block_ = flagForKey(d, "block");
    backgroundImage_ = stringForKey(d, "backgroundImage");
    shopPremiumsUrl_ = stringForKey(d, "shopPremiumsUrl");
}

void User::setPropertiesFromDictionary(const Json& dictionary) {
    if (!dictionary.is_object())
        return;
    // A user without an identifier has nothing to match and is not refreshed. With 12 held, a
    // dictionary for 13 is dropped here before a key is read.
    if (!identifier_ ||
        LRVSNSUserDictionaryIdentity::identifierOfDictionary(dictionary) != *identifier_) {
        return;
    }
    readKeys(dictionary);
}

// The key names are a stored format: renaming one, even in both archive methods, loses that field
// from archives already written.
void User::encodeWithCoder(foundation::KeyedArchiver& coder) const {
    ModelObject::encodeWithCoder(coder);
    encodeNumber(coder, identifier_, "identifier");
    coder.encodeObject(userID_, "userID");
    coder.encodeObject(displayName_, "displayName");
    coder.encodeObject(lirvaneId_, "lirvaneId");
    encodeFlag(coder, follow_, "follow");
    encodeNumber(coder, followersCount_, "followersCount");
    encodeNumber(coder, followsCount_, "followsCount");
    encodeNumber(coder, photosCount_, "photosCount");
    coder.encodeObject(displayDescription_, "description");
    coder.encodeObject(iconFile_, "iconFile");
    // readKeys does not set this field, so the archive is what preserves it.
    coder.encodeObject(localCachePath_, "localCachePath");
    encodeNumber(coder, likePhotosCount_, "likePhotosCount");
    coder.encodeObject(bannerImage_, "bannerImage");
    coder.encodeObject(bannerUrl_, "bannerUrl");
    encodeNumber(coder, userType_, "userType");
    coder.encodeObject(iconFileFullsize_, "iconFileFullsize");
    encodeNumber(coder, mutualFriendsCount_, "mutualFriendsCount");
    encodeFlag(coder, block_, "block");
    coder.encodeObject(backgroundImage_, "backgroundImage");
    coder.encodeObject(shopPremiumsUrl_, "shopPremiumsUrl");
}

// Sets the fields straight from the archive without loadDictionary, so restoring a followed user
// does not record a mention candidate here.
void User::initWithCoder(foundation::KeyedUnarchiver& coder) {
    ModelObject::initWithCoder(coder);
    identifier_ = decodeNumber(coder, "identifier");
    userID_ = coder.decodeString("userID");
    displayName_ = coder.decodeString("displayName");
    lirvaneId_ = coder.decodeString("lirvaneId");
    follow_ = decodeFlag(coder, "follow");
    followersCount_ = decodeNumber(coder, "followersCount");
    followsCount_ = decodeNumber(coder, "followsCount");
    photosCount_ = decodeNumber(coder, "photosCount");
    displayDescription_ = coder.decodeString("description");
    iconFile_ = coder.decodeString("iconFile");
    localCachePath_ = coder.decodeString("localCachePath");
    likePhotosCount_ = decodeNumber(coder, "likePhotosCount");
    bannerImage_ = coder.decodeString("bannerImage");
    bannerUrl_ = coder.decodeString("bannerUrl");
    userType_ = decodeNumber(coder, "userType");
    iconFileFullsize_ = coder.decodeString("iconFileFullsize");
    mutualFriendsCount_ = decodeNumber(coder, "mutualFriendsCount");
    block_ = decodeFlag(coder, "block");
    backgroundImage_ = coder.decodeString("backgroundImage");
    shopPremiumsUrl_ = coder.decodeString("shopPremiumsUrl");
}

// Asks the current account at each call, so the answer for the same object can change when another
// member signs in.
bool User::isMySelf() const {
    if (!identifier_)
        return false;
    return LRVAccountManager::currentAccount().hasSNSIdentifier(Json(*identifier_));
}

bool User::isFollow() const {
    // The follow flag first: most users are not followed, and the account is only
    // consulted for those that are.
    if (!follow_.value_or(false))
        return false;
    // The reader does not count as followed, even if the service sets the flag for them.
    return !isMySelf();
}

unsigned User::snsUserType() const {
    // The range is tested on the signed value before the cast, which would turn -1 into a huge
    // unsigned number. So 2 stays 2, while 3 and -1 give 0.
    if (!userType_ || *userType_ < 0 || *userType_ > 2)
        return 0;
    return static_cast<unsigned>(*userType_);
}

bool User::hasLirvaneId() const {
    return isNonEmpty(lirvaneId_);
}

// Looks at bannerImage_, not bannerUrl_: a user made by newWithLRVUser has at most the URL and so
// has no banner by this test.
bool User::hasBanner() const {
    return isNonEmpty(bannerImage_) && snsUserType() == 2;
}

bool User::isSeller() const {
    return isSellerUserID(identifier_);
}

// Being a seller outranks the type: a seller of userType 2 gives 2, not 1. For others a missing
// type gives -1, type 2 gives 1, and 0, 1 or an out-of-range 7 gives 0.
int User::accountSegmentTypeForUserLog() const {
    if (isSeller())
        return 2;
    if (!userType_)
        return -1;
    return snsUserType() == 2 ? 1 : 0;
}

/*
 * Moves a user, post or incentive between the service's dictionary, the optional fields in memory
 * and the keyed archive. A new field has to be added to loadDictionary, encodeWithCoder and
 * initWithCoder alike, or it is lost on one of these ways.
 */
#include "app/news/NotificationUser.h"

namespace {
// Initialising this constant performs the registration, so no explicit call is needed. The
// constant itself is not read.
const bool notificationUserRegistered =
    foundation::Coding::registerClass<NotificationUser>("NotificationUser");
}  // namespace

std::shared_ptr<NotificationUser> NotificationUser::initWithDictionary(const Json& dictionary) {
    return make<NotificationUser>(dictionary);
}

// Phone numbers and social identifiers of other members are kept but never logged.
void NotificationUser::loadDictionary(const Json& d) {
    identifier_ = numberForKey(d, "identifier");
    displayName_ = stringForKey(d, "displayName");
    lirvaneId_ = stringForKey(d, "lirvaneId");
    fbName_ = stringForKey(d, "fbName");
    twName_ = stringForKey(d, "twName");
    targetFile_ = stringForKey(d, "targetFile");
    follow_ = numberForKey(d, "follow");
    incentiveType_ = numberForKey(d, "incentiveType");
    fbId_ = stringForKey(d, "fbId");
    twId_ = stringForKey(d, "twId");
    phone_ = stringForKey(d, "phone");
    commentIdentifier_ = numberForKey(d, "commentIdentifier");
}

// The base class writes its part first. The keys are the contract with initWithCoder: a key
// renamed on one side only leaves that field unread when an archive is loaded.
void NotificationUser::encodeWithCoder(foundation::KeyedArchiver& coder) const {
    ModelObject::encodeWithCoder(coder);
    encodeNumber(coder, identifier_, "identifier");
    coder.encodeObject(displayName_, "displayName");
    coder.encodeObject(lirvaneId_, "lirvaneId");
    coder.encodeObject(fbName_, "fbName");
    coder.encodeObject(twName_, "twName");
    coder.encodeObject(targetFile_, "targetFile");
    encodeNumber(coder, follow_, "follow");
    encodeNumber(coder, incentiveType_, "incentiveType");
    coder.encodeObject(fbId_, "fbId");
    coder.encodeObject(twId_, "twId");
    coder.encodeObject(phone_, "phone");
    encodeNumber(coder, commentIdentifier_, "commentIdentifier");
}

// Mirrors encodeWithCoder key by key. The numbers go through decodeNumber because encodeNumber
// wrote them, the texts through decodeString.
void NotificationUser::initWithCoder(foundation::KeyedUnarchiver& coder) {
    ModelObject::initWithCoder(coder);
    identifier_ = decodeNumber(coder, "identifier");
    displayName_ = coder.decodeString("displayName");
    lirvaneId_ = coder.decodeString("lirvaneId");
    fbName_ = coder.decodeString("fbName");
    twName_ = coder.decodeString("twName");
    targetFile_ = coder.decodeString("targetFile");
    follow_ = decodeNumber(coder, "follow");
    incentiveType_ = decodeNumber(coder, "incentiveType");
    fbId_ = coder.decodeString("fbId");
    twId_ = coder.decodeString("twId");
    phone_ = coder.decodeString("phone");
    commentIdentifier_ = decodeNumber(coder, "commentIdentifier");
}

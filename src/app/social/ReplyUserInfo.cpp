/*
 * Builds mention records from either a JSON dictionary or a User in hand, and reduces both to the
 * same small identity object, which is what isEqualInfo compares.
 */
#include "app/social/ReplyUserInfo.h"

#include <utility>

#include "app/service/User.h"

namespace {

// A missing user and a user without a name both give "", so the range built from it has length 0.
std::string replyUserName(const User* user) {
    return user && user->displayName() ? *user->displayName() : std::string();
}

// Copies just these keys, and only those present, so other entries such as "follow" cannot make
// two records of one user differ. Anything but an object gives an empty identity.
Json replyUserIdentity(const Json& dictionary) {
    Json identity = Json::object();
    if (!dictionary.is_object())
        return identity;
    for (const char* key : {"identifier", "displayName", "lirvaneId", "iconFile"}) {
        if (const auto it = dictionary.find(key); it != dictionary.end())
            identity[key] = *it;
    }
    return identity;
}

}  // namespace

// Only the location of the given range is used: {5, 99} with the name "Anna" becomes {5, 4}. The
// initialisers depend on the declaration order of the members, since the name is read from user_
// and the length from displayName_.
ReplyUserInfo::ReplyUserInfo(const Json& userDictionary, foundation::Range range)
    : user_(User::initWithDictionary(userDictionary)),
      displayName_(replyUserName(user_.get())),
      userRange_{range.location, foundation::utf16::length(displayName_)},
      dictionary_(replyUserIdentity(userDictionary)) {}

ReplyUserInfo::ReplyUserInfo(std::shared_ptr<User> user)
    : user_(std::move(user)),
      displayName_(replyUserName(user_.get())),
      userRange_{0, foundation::utf16::length(displayName_)} {
    // Unset fields are left out, as replyUserIdentity leaves out absent keys, so both constructors
    // give comparable objects. Without a user dictionary_ stays null.
    if (user_) {
        if (user_->identifier())
            dictionary_["identifier"] = *user_->identifier();
        if (user_->displayName())
            dictionary_["displayName"] = *user_->displayName();
        if (user_->lirvaneId())
            dictionary_["lirvaneId"] = *user_->lirvaneId();
        if (user_->iconFile())
            dictionary_["iconFile"] = *user_->iconFile();
    }
}

bool ReplyUserInfo::isEqualInfo(const Json& userDictionary) const {
    // A null identity equals nothing, not even the empty identity of an empty dictionary.
    return !dictionary_.is_null() && dictionary_ == replyUserIdentity(userDictionary);
}

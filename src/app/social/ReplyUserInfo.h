#pragma once

#include <memory>

#include "platform/foundation/Json.h"
#include "platform/foundation/Utf16.h"

class User;

// One recorded mention in a caption or comment being written: the user and where their
// display name stands in the text (UTF-16 units). A dropped record has location
// foundation::NotFound and waits for the next colouring pass to leave the list.
class ReplyUserInfo {
  public:
    // The user is built from a dictionary with the keys "identifier", "displayName",
    // "lirvaneId" and "iconFile"; the range takes the location and the name's length.
    ReplyUserInfo(const Json& userDictionary, foundation::Range range);
    // A user in hand, at location 0.
    explicit ReplyUserInfo(std::shared_ptr<User> user);

    // Whether this record was made for that dictionary's user: the same identifier,
    // display name, public ID and icon.
    bool isEqualInfo(const Json& userDictionary) const;

    const std::shared_ptr<User>& user() const { return user_; }
    const foundation::Range& userRange() const { return userRange_; }
    void setUserRange(foundation::Range range) { userRange_ = range; }
    bool isDropped() const { return userRange_.location == foundation::NotFound; }
    void drop() { userRange_.location = foundation::NotFound; }
    // The display name, "" when the user has none.
    const std::string& displayName() const { return displayName_; }

  private:
    std::shared_ptr<User> user_;
    std::string displayName_;
    foundation::Range userRange_;
    Json dictionary_;
};

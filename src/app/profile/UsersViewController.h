#pragma once

#include <cstdint>
#include <optional>

#include "app/uikit/SNSBaseViewController.h"

// The user-list screen (likers, followed users, followers, comment likers, commenters).
// What stands here is its entry: which list and whose; the list itself is still to come.
class UsersViewController : public SNSBaseViewController {
  public:
    static constexpr const char* kStoryboardName = "MainStoryboard";
    static constexpr const char* kStoryboardIdentifier = "UsersViewController";

    // List types.
    static constexpr unsigned kTypeLikes = 0;
    static constexpr unsigned kTypeFollows = 1;
    static constexpr unsigned kTypeFollowers = 2;

    // Registers the scene in the main storyboard (once).
    static void registerScene();

    unsigned type() const { return type_; }
    void setType(unsigned type) { type_ = type; }
    std::optional<std::int64_t> identifier() const { return identifier_; }
    void setIdentifier(std::optional<std::int64_t> identifier) { identifier_ = identifier; }
    bool isFromNotificationView() const { return isFromNotificationView_; }
    void setIsFromNotificationView(bool on) { isFromNotificationView_ = on; }

  private:
    unsigned type_ = 0;
    std::optional<std::int64_t> identifier_;
    bool isFromNotificationView_ = false;
};

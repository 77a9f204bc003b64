#pragma once

#include <memory>

#include "platform/foundation/Error.h"

namespace ui {
class ViewController;
}
class User;

// What the friend-search screens share.
namespace FriendSearchSupport {

// The reuse identifier of the friend row.
inline constexpr const char* kFriendCell = "Cell";
// The registration flow's entry for a follow.
inline constexpr long kFollowViewType = 6;
// The alerts' black mask.
inline constexpr unsigned long kBlackMask = 1;

// The progress overlay's error with the service's message for the error's code.
void showCodeError(const foundation::Error& error);
// Pushes the profile of `user` ("ProfileController" of "MainStoryboard", transNavi YES,
// previous controller type 0) onto the navigation stack of `from`.
void pushProfile(ui::ViewController& from, const std::shared_ptr<User>& user);
// Shows the main tab bar under `screen` again: a profile or the QR reader opened from the
// friend search hides it, and the screens they return to are tab screens.
void showMainTabBar(const ui::ViewController& screen);

}  // namespace FriendSearchSupport

#pragma once

#include <memory>

class User;

// The profile settings (`ProfileSettingViewController`), opened from the member's own profile:
// the member whose profile is edited.
struct ProfileSettingHandOver {
    std::shared_ptr<User> user{};
};

#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Error.h"
#include "platform/foundation/JsonFwd.h"

namespace ui {
class Button;
}
class User;

// Small pieces the profile screens share.
namespace LRVProfileSupport {

// The user's identifier as the account and the stamps take it (null without one).
Json identifierJSON(const std::shared_ptr<User>& user);
// The overlay's error state with the message of the error's code.
void showError(const foundation::Error& error);
// A count as decimal text (0 when absent).
std::string decimal(std::optional<std::int64_t> count);
// The titles (and labels) of the count buttons and the edit button of a profile.
void localizeCountButtons(const std::shared_ptr<ui::Button>& photo,
                          const std::shared_ptr<ui::Button>& follower,
                          const std::shared_ptr<ui::Button>& follow,
                          const std::shared_ptr<ui::Button>& likePhoto,
                          const std::shared_ptr<ui::Button>& setting);
// The titles under the post and follower counts, in the form the user's counts read
// ("1 Follower").
void titleCountButtons(const std::shared_ptr<ui::Button>& photo,
                       const std::shared_ptr<ui::Button>& follower, const User* user);

}  // namespace LRVProfileSupport

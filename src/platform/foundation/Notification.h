#pragma once

#include <string>

#include "platform/foundation/Json.h"

namespace foundation {

// What NotificationCenter delivers. Apart from NotificationCenter.h so that a header which only
// posts or observes need not bring in the JSON library; whoever reads `userInfo` includes this.
struct Notification {
    std::string name;
    const void* object = nullptr;  // the sender, compared by identity only
    Json userInfo = Json::object();
};

}  // namespace foundation

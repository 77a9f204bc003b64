#include "app/uikit/NSError+Helper.h"

#include "platform/foundation/Regex.h"

namespace Helper {

std::string removeUserInfo(const foundation::Error& error) {
    static const auto pattern = foundation::Regex::make(" UserInfo=0x........ ");
    std::string description = error.description();
    return pattern ? pattern->replacingMatches(description, "") : description;
}

}  // namespace Helper

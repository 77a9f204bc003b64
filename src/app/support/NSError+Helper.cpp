/*
 * Strips memory addresses from error descriptions.
 */
#include "app/support/NSError+Helper.h"

#include "platform/foundation/Error.h"
#include "platform/foundation/Regex.h"

namespace Helper {

std::string removeUserInfo(const foundation::Error& error) {
    return removeUserInfo(error.description());
}

std::string removeUserInfo(std::string_view description) {
    // Both surrounding spaces belong to the match: "Code=5 UserInfo=0x1234abcd {" becomes
    // "Code=5{". Exactly eight characters must follow "0x".
    static const auto pattern = foundation::Regex::make(" UserInfo=0x........ ");
    return pattern ? pattern->replacingMatches(description, "") : std::string(description);
}

}  // namespace Helper

#include "app/support/NSString+LRVLinkSpacing.h"

#include "platform/foundation/Text.h"

namespace LRVLinkSpacing {

namespace text = foundation::text;

std::string spacedLinkText(const std::optional<std::string>& value) {
    std::string cleaned = value ? text::trimmed(*value) : std::string();
    cleaned = inputSpaceProtocol("http://", cleaned);
    return inputSpaceProtocol("https://", cleaned);
}

std::string inputSpaceProtocol(const std::string& protocol, const std::string& withTargetString) {
    if (!text::containsCaseInsensitive(withTargetString, protocol))
        return withTargetString;
    // Has to be noted now, as the replacement puts a blank in front of a leading address.
    bool beganWithProtocol = text::hasPrefix(withTargetString, protocol);
    std::string result = text::replacingAll(withTargetString, protocol, " " + protocol, true);
    result = text::replacingAll(result, "  " + protocol, " " + protocol);
    result = text::replacingAll(result, "\n " + protocol, "\n" + protocol);
    if (beganWithProtocol) {
        auto at = result.find(" " + protocol);
        if (at != std::string::npos)
            result.erase(at, 1);
    }
    return result;
}

}  // namespace LRVLinkSpacing

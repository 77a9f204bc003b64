#pragma once

#include <optional>
#include <string>

// How a text with web addresses is shown: trimmed, and each "http://" or "https://" set
// apart by a blank so that a link never runs into the word before it.
namespace LRVLinkSpacing {

// The text trimmed, with both protocols set apart; "" for nothing.
std::string spacedLinkText(const std::optional<std::string>& text);
// A blank before each occurrence of `protocol` (any case), none doubled, none after a line
// feed and none at the very start.
std::string inputSpaceProtocol(const std::string& protocol, const std::string& withTargetString);

}  // namespace LRVLinkSpacing

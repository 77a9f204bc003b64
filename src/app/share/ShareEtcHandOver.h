#pragma once

#include <optional>
#include <string>

#include "platform/graphics/Image.h"

// The other-services screen (`NewShareEtcViewController`), opened from the share screen: the
// caption, the photo and the shared page's address (none when no post was made).
struct ShareEtcHandOver {
    std::optional<std::string> shareMessage{};
    graphics::Image shareImage{};
    std::optional<std::string> sharePageURL{};
};

#pragma once

#include "platform/graphics/Image.h"

// The share screen's scene, and what the screens that open it hand it.
struct ShareHandOvers {
    static constexpr const char* kStoryboardName = "ShareStoryboard";
    static constexpr const char* kShareIdentifier = "LRVShareViewController";
};

// The share screen (`LRVShareViewController`): the finished photo to share.
struct SharePhotoHandOver {
    graphics::Image editImage;
};

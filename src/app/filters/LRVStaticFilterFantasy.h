#pragma once

#include <memory>

class CustomGPUImageFilterGroup;
namespace graphics {
class Image;
}

// The Fantasy look: the auto-levelled photo veiled by soft masks of its own bright parts,
// toned, and lit by two textures.
class LRVStaticFilterFantasy {
  public:
    using Group = std::shared_ptr<CustomGPUImageFilterGroup>;

    // The masks come from `image` itself (kept for the image while it lives); the look
    // applies to whatever enters the group. Nil without an image.
    static Group fantacyFilterWithImage(const std::shared_ptr<const graphics::Image>& image);
};

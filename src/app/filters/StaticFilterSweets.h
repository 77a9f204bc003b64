#pragma once

#include <memory>

#include "platform/graphics/Geometry.h"

class CustomGPUImageFilterGroup;
class GPUImagePicture;

// The OldSweets look: a levelled copy lit by two textures, mixed half and half with a
// box-blurred copy of the photo.
class StaticFilterSweets {
  public:
    using Group = std::shared_ptr<CustomGPUImageFilterGroup>;

    // The box blur is sized from the width (w / 640).
    static Group sweetsFilterGroupWithPicture1(std::shared_ptr<GPUImagePicture> picture1,
                                               std::shared_ptr<GPUImagePicture> picture2,
                                               graphics::Size originSize);
    // The graph with a box blur of `blurSize`. A missing picture leaves its blend out.
    static Group sweetsGroup(std::shared_ptr<GPUImagePicture> picture1,
                             std::shared_ptr<GPUImagePicture> picture2, float blurSize);
};

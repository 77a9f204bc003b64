#pragma once

#include <memory>

class GPUImageFilterGroup;

// Skin-smoothing groups by whole-number level.
class GPUImageBihadaFilterHelper {
  public:
    // The photo and two bilateral passes of it, blended by the photo's saturation.
    static std::shared_ptr<GPUImageFilterGroup> bihadaFilterWithLevel(unsigned level);
    // One bilateral pass.
    static std::shared_ptr<GPUImageFilterGroup> bihadaFilterWithoutBlendWithLevel(unsigned level);
};

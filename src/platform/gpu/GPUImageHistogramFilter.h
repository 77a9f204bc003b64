#pragma once

#include "platform/gpu/GPUImageFilter.h"

enum GPUImageHistogramType { kGPUImageHistogramLuminance = 0 };

// A 256-level luminance histogram of a sample of the input: W·H/16 pixels at indices 0, 15,
// 30, … in reading order; luminance 0.2125 R + 0.7154 G + 0.0721 B on the 0-255 scale, the
// whole part being the level; counts saturate at 255. The output is 256×3: pixel j of every
// row holds the count of level j in r, g and b, alpha 255.
class GPUImageHistogramFilter : public GPUImageFilter {
  public:
    explicit GPUImageHistogramFilter(
        GPUImageHistogramType newHistogramType = kGPUImageHistogramLuminance);

  protected:
    void renderToTexture(const std::vector<const gpu::Texture*>& inputs,
                         gpu::Texture& output) override;
    gpu::Size outputSizeForInput(gpu::Size) const override { return {256, 3}; }
};

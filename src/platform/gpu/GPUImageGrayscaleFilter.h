#pragma once

#include "platform/gpu/GPUImageFilter.h"

// Luminance 0.2125 r + 0.7154 g + 0.0721 b into r, g and b; alpha kept.
class GPUImageGrayscaleFilter : public GPUImageFilter {
  public:
    GPUImageGrayscaleFilter();

  protected:
    void renderToTexture(const std::vector<const gpu::Texture*>& inputs,
                         gpu::Texture& output) override;
    bool readsPendingTables() const override { return true; }
};

#pragma once

#include "platform/gpu/GPUImageFilter.h"

// A fixed HSV remap: saturation scaled by bands (only the most saturated gain), hues from
// magenta through red to yellow pushed to full saturation past a threshold, value × 1.3.
class GPUImagePopArtFilter : public GPUImageFilter {
  public:
    GPUImagePopArtFilter();

  protected:
    void renderToTexture(const std::vector<const gpu::Texture*>& inputs,
                         gpu::Texture& output) override;
    bool readsPendingTables() const override { return true; }
};

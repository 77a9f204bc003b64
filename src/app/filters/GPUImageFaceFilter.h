#pragma once

#include "platform/gpu/GPUImageFilter.h"

// A skin-tone weight in the alpha channel: high for orange hues near 30°, small at pure
// red. The colour channels come out at most 1/255; the useful output is the alpha.
class GPUImageFaceFilter : public GPUImageFilter {
  public:
    GPUImageFaceFilter();

  protected:
    void renderToTexture(const std::vector<const gpu::Texture*>& inputs,
                         gpu::Texture& output) override;
    bool readsPendingTables() const override { return true; }
};

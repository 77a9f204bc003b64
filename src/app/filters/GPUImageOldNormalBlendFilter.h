#pragma once

#include "platform/gpu/GPUImageTwoInputFilter.h"

// The overlay (input 1, premultiplied) over the base (input 0):
// out.rgb = O.rgb + B.rgb × B.a × (1 − O.a), out.a = O.a + B.a × (1 − O.a).
class GPUImageOldNormalBlendFilter : public GPUImageTwoInputFilter {
  public:
    GPUImageOldNormalBlendFilter();

  protected:
    void renderToTexture(const std::vector<const gpu::Texture*>& inputs,
                         gpu::Texture& output) override;
    bool readsPendingTables() const override { return true; }
};

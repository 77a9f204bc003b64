#pragma once

#include "platform/gpu/GPUImageTwoInputFilter.h"

// B is input 0, O input 1. Per colour channel: 2·O·B + O·(1 − B.a) + B·(1 − O.a) when 2·B < B.a,
// else O.a·B.a − 2·(B.a − B)·(O.a − O) + O·(1 − B.a) + B·(1 − O.a); alpha 1.
class GPUImageOverlayBlendFilter : public GPUImageTwoInputFilter {
  public:
    GPUImageOverlayBlendFilter();

  protected:
    void renderToTexture(const std::vector<const gpu::Texture*>& inputs,
                         gpu::Texture& output) override;
    bool readsPendingTables() const override { return true; }
};

#pragma once

#include "platform/gpu/GPUImageTwoInputFilter.h"

// B is input 0, O input 1. B·(O.a·(B / B.a) + 2·O·(1 − B / B.a)) + O·(1 − B.a) + B·(1 − O.a) on all
// four channels. A fully transparent base (B.a = 0) takes B / B.a as 0.
class GPUImageSoftLightBlendFilter : public GPUImageTwoInputFilter {
  public:
    GPUImageSoftLightBlendFilter();

  protected:
    void renderToTexture(const std::vector<const gpu::Texture*>& inputs,
                         gpu::Texture& output) override;
    bool readsPendingTables() const override { return true; }
};

#pragma once

#include "platform/gpu/GPUImageTwoInputFilter.h"

// B is input 0, O input 1. Per colour channel, with k = O.a·B.a and e = O·(1 − B.a) + B·(1 − O.a):
// when O·B.a + B·O.a ≤ k, B·O.a / (1 − clamp(O / clamp(O.a, 0.01, 1), 0, 0.99)) + e; else k + e.
// Alpha 1.
class GPUImageColorDodgeBlendFilter : public GPUImageTwoInputFilter {
  public:
    GPUImageColorDodgeBlendFilter();

  protected:
    void renderToTexture(const std::vector<const gpu::Texture*>& inputs,
                         gpu::Texture& output) override;
    bool readsPendingTables() const override { return true; }
};

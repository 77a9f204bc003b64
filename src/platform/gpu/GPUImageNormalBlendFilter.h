#pragma once

#include "platform/gpu/GPUImageTwoInputFilter.h"

// B is input 0, O input 1. O over B: a = O.a + B.a·(1 − O.a), colour (O·O.a + B·B.a·(1 − O.a)) / a
// (divided by 1 where a is 0), alpha a.
class GPUImageNormalBlendFilter : public GPUImageTwoInputFilter {
  public:
    GPUImageNormalBlendFilter();

  protected:
    void renderToTexture(const std::vector<const gpu::Texture*>& inputs,
                         gpu::Texture& output) override;
    bool readsPendingTables() const override { return true; }
};

#pragma once

#include "platform/gpu/GPUImageTwoInputFilter.h"

// B is input 0, O input 1. The colour of input 0 with alpha (O.r + O.g + O.b) / 3 × O.a.
class GPUImageMaskFilter : public GPUImageTwoInputFilter {
  public:
    GPUImageMaskFilter();

  protected:
    void renderToTexture(const std::vector<const gpu::Texture*>& inputs,
                         gpu::Texture& output) override;
    bool readsPendingTables() const override { return true; }
};

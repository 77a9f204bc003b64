#pragma once

#include "platform/gpu/GPUImageTwoInputFilter.h"

// B is input 0, O input 1. O·B + O·(1 − B.a) + B·(1 − O.a) on all four channels.
class GPUImageMultiplyBlendFilter : public GPUImageTwoInputFilter {
  public:
    GPUImageMultiplyBlendFilter();

  protected:
    void renderToTexture(const std::vector<const gpu::Texture*>& inputs,
                         gpu::Texture& output) override;
    bool readsPendingTables() const override { return true; }
};

#pragma once

#include "platform/gpu/GPUImageTwoInputFilter.h"

// B is input 0, O input 1. max(B, O) on all four channels.
class GPUImageLightenBlendFilter : public GPUImageTwoInputFilter {
  public:
    GPUImageLightenBlendFilter();

  protected:
    void renderToTexture(const std::vector<const gpu::Texture*>& inputs,
                         gpu::Texture& output) override;
    bool readsPendingTables() const override { return true; }
};

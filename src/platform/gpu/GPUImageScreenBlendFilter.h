#pragma once

#include "platform/gpu/GPUImageTwoInputFilter.h"

// B is input 0, O input 1. 1 − (1 − O)(1 − B) on all four channels.
class GPUImageScreenBlendFilter : public GPUImageTwoInputFilter {
  public:
    GPUImageScreenBlendFilter();

  protected:
    void renderToTexture(const std::vector<const gpu::Texture*>& inputs,
                         gpu::Texture& output) override;
    bool readsPendingTables() const override { return true; }
};

#pragma once

#include "platform/gpu/GPUImageTwoInputFilter.h"

// B is input 0, O input 1. The overlay blend with the test on the overlay (2·O < O.a); alpha 1.
class GPUImageHardLightBlendFilter : public GPUImageTwoInputFilter {
  public:
    GPUImageHardLightBlendFilter();

  protected:
    void renderToTexture(const std::vector<const gpu::Texture*>& inputs,
                         gpu::Texture& output) override;
    bool readsPendingTables() const override { return true; }
};

#pragma once

#include "platform/gpu/GPUImageTwoInputFilter.h"

// B is input 0, O input 1. 1 − (1 − B) / O on all four channels. A zero overlay channel gives the
// limit of the formula: 1 where B is 1, else 0 (the quotient grows without bound).
class GPUImageColorBurnBlendFilter : public GPUImageTwoInputFilter {
  public:
    GPUImageColorBurnBlendFilter();

  protected:
    void renderToTexture(const std::vector<const gpu::Texture*>& inputs,
                         gpu::Texture& output) override;
    bool readsPendingTables() const override { return true; }
};

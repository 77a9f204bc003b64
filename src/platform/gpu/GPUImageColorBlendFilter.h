#pragma once

#include "platform/gpu/GPUImageTwoInputFilter.h"

// B is input 0, O input 1. B.rgb·(1 − O.a) + setlum(O.rgb, lum(B.rgb))·O.a; alpha B.a.
class GPUImageColorBlendFilter : public GPUImageTwoInputFilter {
  public:
    GPUImageColorBlendFilter();

  protected:
    void renderToTexture(const std::vector<const gpu::Texture*>& inputs,
                         gpu::Texture& output) override;
    bool readsPendingTables() const override { return true; }
};

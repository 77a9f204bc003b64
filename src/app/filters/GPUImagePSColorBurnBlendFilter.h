#pragma once

#include "app/filters/GPUImagePSBlendFilter.h"

// B is input 0, O input 1 (texture location 1). Colour burn: R = 1 − (1 − B) / O, R.a = 1 − (1 −
// B.a) / O.a, A = R.a × alpha. A zero divisor gives the limit of the formula: 1 where the dividend
// is 0 (B of 1), else 0.
class GPUImagePSColorBurnBlendFilter : public GPUImagePSBlendFilter {
  public:
    explicit GPUImagePSColorBurnBlendFilter(float alpha);

  protected:
    void renderToTexture(const std::vector<const gpu::Texture*>& inputs,
                         gpu::Texture& output) override;
};

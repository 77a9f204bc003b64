#pragma once

#include "app/filters/GPUImagePSBlendFilter.h"

// B is input 0, O input 1 (texture location 1). Soft light: R = B·(O.a·(B / B.a) + 2·O·(1 − B /
// B.a)) + O·(1 − B.a) + B·(1 − O.a), R.a = O.a + B.a − O.a·B.a, A = R.a × alpha. A fully
// transparent base takes B / B.a as 0.
class GPUImagePSSoftLightBlendFilter : public GPUImagePSBlendFilter {
  public:
    explicit GPUImagePSSoftLightBlendFilter(float alpha);

  protected:
    void renderToTexture(const std::vector<const gpu::Texture*>& inputs,
                         gpu::Texture& output) override;
};

#pragma once

#include "app/filters/GPUImagePSBlendFilter.h"

// B is input 0, O input 1 (texture location 1). Multiply: R = O·B + O·(1 − B.a) + B·(1 − O.a) on
// all four channels, A = R.a × alpha.
class GPUImagePSMultiplyBlendFilter : public GPUImagePSBlendFilter {
  public:
    explicit GPUImagePSMultiplyBlendFilter(float alpha);

  protected:
    void renderToTexture(const std::vector<const gpu::Texture*>& inputs,
                         gpu::Texture& output) override;
};

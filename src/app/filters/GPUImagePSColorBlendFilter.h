#pragma once

#include "app/filters/GPUImagePSBlendFilter.h"

// B is input 0, O input 1 (texture location 1). Colour: R = B.rgb·(1 − O.a) + setlum(O.rgb,
// lum(B.rgb))·O.a, R.a = B.a, A = R.a × alpha.
class GPUImagePSColorBlendFilter : public GPUImagePSBlendFilter {
  public:
    explicit GPUImagePSColorBlendFilter(float alpha);

  protected:
    void renderToTexture(const std::vector<const gpu::Texture*>& inputs,
                         gpu::Texture& output) override;
};

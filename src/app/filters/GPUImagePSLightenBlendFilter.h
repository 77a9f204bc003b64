#pragma once

#include "app/filters/GPUImagePSBlendFilter.h"

// B is input 0, O input 1 (texture location 1). Lighten: R = max(B, O) per colour channel, alphas
// take no part; A = alpha.
class GPUImagePSLightenBlendFilter : public GPUImagePSBlendFilter {
  public:
    explicit GPUImagePSLightenBlendFilter(float alpha);

  protected:
    void renderToTexture(const std::vector<const gpu::Texture*>& inputs,
                         gpu::Texture& output) override;
};

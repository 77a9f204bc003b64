#pragma once

#include "app/filters/GPUImagePSBlendFilter.h"

// B is input 0, O input 1 (texture location 1). Hard light: the overlay formulas with the test 2·O
// < O.a; A = alpha.
class GPUImagePSHardLightBlendFilter : public GPUImagePSBlendFilter {
  public:
    explicit GPUImagePSHardLightBlendFilter(float alpha);

  protected:
    void renderToTexture(const std::vector<const gpu::Texture*>& inputs,
                         gpu::Texture& output) override;
};

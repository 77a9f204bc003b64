#pragma once

#include "app/filters/GPUImagePSBlendFilter.h"

// B is input 0, O input 1 (texture location 1). Normal: R = O.rgb + B.rgb·B.a·(1 − O.a), R.a = O.a
// + B.a·(1 − O.a), A = R.a × alpha.
class GPUImagePSOldNormalBlendFilter : public GPUImagePSBlendFilter {
  public:
    explicit GPUImagePSOldNormalBlendFilter(float alpha);

  protected:
    void renderToTexture(const std::vector<const gpu::Texture*>& inputs,
                         gpu::Texture& output) override;
};

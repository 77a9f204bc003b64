#pragma once

#include "app/filters/GPUImagePSBlendFilter.h"

// B is input 0, O input 1 (texture location 1). Screen: R = 1 − (1 − O)(1 − B), R.a = 1 − (1 −
// O.a)(1 − B.a), A = R.a × alpha.
class GPUImagePSScreenBlendFilter : public GPUImagePSBlendFilter {
  public:
    explicit GPUImagePSScreenBlendFilter(float alpha);

  protected:
    void renderToTexture(const std::vector<const gpu::Texture*>& inputs,
                         gpu::Texture& output) override;
};

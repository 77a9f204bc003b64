#pragma once

#include "app/filters/GPUImagePSBlendFilter.h"

// B is input 0, O input 1 (texture location 1). Overlay, per colour channel: 2·O·B + O·(1 − B.a) +
// B·(1 − O.a) when 2·B < B.a, else O.a·B.a − 2(B.a − B)(O.a − O) + O·(1 − B.a) + B·(1 − O.a); A =
// alpha.
class GPUImagePSOverlayBlendFilter : public GPUImagePSBlendFilter {
  public:
    explicit GPUImagePSOverlayBlendFilter(float alpha);

  protected:
    void renderToTexture(const std::vector<const gpu::Texture*>& inputs,
                         gpu::Texture& output) override;
};

#pragma once

#include "app/filters/GPUImagePSBlendFilter.h"

// B is input 0, O input 1 (texture location 1). Colour dodge: P = O.a·B.a, H = O·(1 − B.a) + B·(1 −
// O.a), F1 = P + H, O' = clamp(O / clamp(O.a, 0.01, 1) × s, 0, 0.99) with s = 1 when O.a ≥ 0, F2 =
// B·O.a / (1 − O') + H; per channel R = F2 when P ≥ O·B.a + B·O.a, else F1; A = alpha.
class GPUImagePSColorDodgeBlendFilter : public GPUImagePSBlendFilter {
  public:
    explicit GPUImagePSColorDodgeBlendFilter(float alpha);

  protected:
    void renderToTexture(const std::vector<const gpu::Texture*>& inputs,
                         gpu::Texture& output) override;
};

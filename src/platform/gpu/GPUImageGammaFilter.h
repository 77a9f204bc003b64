#pragma once

#include "platform/gpu/GPUImageFilter.h"

// Each colour channel raised to the power `gamma`; alpha is kept.
class GPUImageGammaFilter : public GPUImageFilter {
  public:
    GPUImageGammaFilter();

    float gamma() const { return gamma_; }
    void setGamma(float newGamma);

  protected:
    void renderToTexture(const std::vector<const gpu::Texture*>& inputs,
                         gpu::Texture& output) override;

  private:
    float gamma_ = 1.0f;
    int gammaUniform_;
};

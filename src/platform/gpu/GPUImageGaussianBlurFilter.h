#pragma once

#include "platform/gpu/GPUImageTwoPassFilter.h"

// A separable 9-sample Gaussian, vertical then horizontal: weights 0.05, 0.09, 0.12, 0.15,
// 0.18, 0.15, 0.12, 0.09, 0.05 at −4..+4 steps, a step being `blurSize` texels. These are
// the base weights the skin-smoothing kind starts from, which reduces to this blur when its
// colour distance counts for nothing.
class GPUImageGaussianBlurFilter : public GPUImageTwoPassFilter {
  public:
    GPUImageGaussianBlurFilter();

    float blurSize() const { return blurSize_; }
    virtual void setBlurSize(float newValue);

    static constexpr float kWeights[9] = {0.05f, 0.09f, 0.12f, 0.15f, 0.18f,
                                          0.15f, 0.12f, 0.09f, 0.05f};

  protected:
    bool passTaps(int pass, std::vector<gpu::kernel::Tap>& taps) const override;
    // The applied blur size (processing queue).
    float appliedBlurSize() const;

  private:
    float blurSize_ = 1.0f;
    int blurSizeUniform_;
};

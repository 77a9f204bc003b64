#pragma once

#include "platform/gpu/GPUImageTwoPassFilter.h"

// A separable 5-sample mean (0.2 each) at 0, ±1.5 and ±3.5 texels × `blurSize`, horizontal
// then vertical; the half-texel offsets read two texels at once through bilinear sampling.
class GPUImageBoxBlurFilter : public GPUImageTwoPassFilter {
  public:
    GPUImageBoxBlurFilter();

    float blurSize() const { return blurSize_; }
    void setBlurSize(float newValue);

  protected:
    bool passTaps(int pass, std::vector<gpu::kernel::Tap>& taps) const override;

  private:
    float blurSize_ = 1.0f;
    int blurSizeUniform_;
};

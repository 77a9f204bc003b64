#pragma once

#include "platform/gpu/GPUImageFilter.h"

// Each colour channel raised to the power `gamma`; alpha is kept.
class GPUImageGammaFilter : public GPUImageFilter {
  public:
    GPUImageGammaFilter();

    float gamma() const { return gamma_; }
    void setGamma(float newGamma);

  protected:
    bool channelTables(gpu::kernel::ChannelTables& tables) const override;

  private:
    float gamma_ = 1.0f;
    int gammaUniform_;
};

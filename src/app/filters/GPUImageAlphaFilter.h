#pragma once

#include "platform/gpu/GPUImageFilter.h"

// Replaces the alpha channel by the constant `alpha`; the colour is not premultiplied.
class GPUImageAlphaFilter : public GPUImageFilter {
  public:
    GPUImageAlphaFilter();

    float alpha() const { return alpha_; }
    void setAlpha(float newValue);

  protected:
    bool channelTables(gpu::kernel::ChannelTables& tables) const override;

  private:
    float alpha_ = 1.0f;
    int alphaUniform_;
};

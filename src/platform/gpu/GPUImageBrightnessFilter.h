#pragma once

#include "platform/gpu/GPUImageFilter.h"

// Adds `brightness` to each colour channel; alpha is kept.
class GPUImageBrightnessFilter : public GPUImageFilter {
  public:
    GPUImageBrightnessFilter();

    float brightness() const { return brightness_; }
    void setBrightness(float newBrightness);

  protected:
    bool channelTables(gpu::kernel::ChannelTables& tables) const override;

  private:
    float brightness_ = 0.0f;
    int brightnessUniform_;
};

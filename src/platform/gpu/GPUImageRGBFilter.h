#pragma once

#include "platform/gpu/GPUImageFilter.h"

// Multiplies each colour channel by its gain; alpha is kept.
class GPUImageRGBFilter : public GPUImageFilter {
  public:
    GPUImageRGBFilter();

    float red() const { return red_; }
    float green() const { return green_; }
    float blue() const { return blue_; }
    void setRed(float newValue);
    void setGreen(float newValue);
    void setBlue(float newValue);

  protected:
    bool channelTables(gpu::kernel::ChannelTables& tables) const override;

  private:
    float red_ = 1.0f;
    float green_ = 1.0f;
    float blue_ = 1.0f;
    int redUniform_;
    int greenUniform_;
    int blueUniform_;
};

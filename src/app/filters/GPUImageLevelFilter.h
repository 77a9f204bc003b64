#pragma once

#include "platform/gpu/GPUImageFilter.h"

// Input levels: a black point `min` and a white point `max` on the 0-255 scale, and a mid
// point ratio `mid` (1 neutral) that places the level mapped to one half. Alpha is kept.
class GPUImageLevelFilter : public GPUImageFilter {
  public:
    GPUImageLevelFilter();

    float max() const { return max_; }
    float mid() const { return mid_; }
    float min() const { return min_; }
    void setMax(float newValue);
    void setMid(float newValue);
    void setMin(float newValue);

  protected:
    bool channelTables(gpu::kernel::ChannelTables& tables) const override;

  private:
    float max_ = 0.0f;
    float mid_ = 0.0f;
    float min_ = 0.0f;
    int levelMaxUniform_;
    int levelMidUniform_;
    int levelMinUniform_;
};

#pragma once

#include "platform/gpu/GPUImageFilter.h"

// Input and output levels, one set for all colour channels:
// mix(outMin, outMax, clamp((colour - min) / (max - min), 0, 1) ^ (1 / gamma)); alpha kept.
class GPUImageLevelsFilter : public GPUImageFilter {
  public:
    GPUImageLevelsFilter();

    void setMin(float min, float gamma, float max, float minOut, float maxOut);
    void setMin(float min, float gamma, float max);

    // The tables such a filter applies (a kernel that levels its own intermediate bytes reads
    // them, rather than a copy of the formula).
    static gpu::kernel::ChannelTables tables(float min, float gamma, float max, float minOut,
                                             float maxOut);

  protected:
    bool channelTables(gpu::kernel::ChannelTables& tables) const override;

  private:
    int minUniform_;
    int gammaUniform_;
    int maxUniform_;
    int minOutUniform_;
    int maxOutUniform_;
};

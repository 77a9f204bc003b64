#pragma once

#include "platform/gpu/GPUImageFilter.h"

// Per-channel gains for dark, middle and bright tones, given in percent. Each channel c gets
// c × w + c (clamped), w weighting the Dark (below one half) or Bright value by a cosine
// bell at the ends and the Mid value by one at the middle, times the ratio (0 meaning 0.5),
// over 1.5. The values live only in the uniforms. Alpha is kept.
class GPUImageAutoColorBalanceFilter : public GPUImageFilter {
  public:
    GPUImageAutoColorBalanceFilter();

    void setRedWithDark(float dark, float withMid, float withBright);
    void setGreenWithDark(float dark, float withMid, float withBright);
    void setBlueWithDark(float dark, float withMid, float withBright);
    void setRatio(float ratio);

  protected:
    bool channelTables(gpu::kernel::ChannelTables& tables) const override;

  private:
    // Dark, Mid, Bri uniforms of red, green and blue.
    int uniforms_[3][3];
    int ratioUniform_;
};

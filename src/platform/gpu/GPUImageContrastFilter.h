/*
 * Declares a contrast stage that works through channel tables alone.
 */
#pragma once

#include "platform/gpu/GPUImageFilter.h"

// (colour - 0.5) × `contrast` + 0.5; alpha is kept.
class GPUImageContrastFilter : public GPUImageFilter {
  public:
    GPUImageContrastFilter();

    float contrast() const { return contrast_; }
    void setContrast(float newContrast);

  protected:
    bool channelTables(gpu::kernel::ChannelTables& tables) const override;

  private:
    // The value last set; rendering reads the uniform, which may be applied later.
    float contrast_ = 1.0f;
    int contrastUniform_;
};

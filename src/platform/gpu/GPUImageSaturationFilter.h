#pragma once

#include "platform/gpu/GPUImageFilter.h"

// mix(L, colour, saturation) with L = 0.2125 r + 0.7154 g + 0.0721 b; alpha kept.
class GPUImageSaturationFilter : public GPUImageFilter {
  public:
    GPUImageSaturationFilter();

    float saturation() const { return saturation_; }
    void setSaturation(float newValue);

  protected:
    void renderToTexture(const std::vector<const gpu::Texture*>& inputs,
                         gpu::Texture& output) override;
    bool readsPendingTables() const override { return true; }
    std::shared_ptr<const gpu::kernel::RowKernel> pixelKernel() const override;

  private:
    float saturation_ = 1.0f;
    int saturationUniform_;
};

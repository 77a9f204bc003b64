#pragma once

#include "platform/gpu/GPUImageGaussianBlurFilter.h"

// An edge-preserving blur: the nine-sample Gaussian whose side samples lose weight with their
// colour distance (over all four channels) from the centre, scaled by
// `distanceNormalizationFactor`; vertical then horizontal.
class GPUImageBilateral2Filter : public GPUImageGaussianBlurFilter {
  public:
    GPUImageBilateral2Filter();

    float distanceNormalizationFactor() const { return distanceNormalizationFactor_; }
    void setDistanceNormalizationFactor(float newValue);

  protected:
    void renderPass(int pass, const gpu::Texture& input, gpu::Texture& output,
                    bool vertical) override;
    // Its passes weigh samples by colour: no plain convolution.
    bool passTaps(int, std::vector<gpu::kernel::Tap>&) const override { return false; }

  private:
    float distanceNormalizationFactor_ = 1.5f;
    int firstDistanceNormalizationFactorUniform_;
    int secondDistanceNormalizationFactorUniform_;
};

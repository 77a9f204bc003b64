#pragma once

#include "platform/gpu/GPUImageTwoInputFilter.h"

// colour = mix(B.rgb, O.rgb, O.a × mix), alpha = B.a (B input 0, O input 1).
class GPUImageAlphaBlendFilter : public GPUImageTwoInputFilter {
  public:
    GPUImageAlphaBlendFilter();

    float mix() const { return mix_; }
    void setMix(float newValue);

  protected:
    void renderToTexture(const std::vector<const gpu::Texture*>& inputs,
                         gpu::Texture& output) override;
    bool readsPendingTables() const override { return true; }

  private:
    float mix_ = 0.5f;
    int mixUniform_;
};

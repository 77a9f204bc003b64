#pragma once

#include "platform/gpu/GPUImageTwoInputFilter.h"

// Skin smoothing: input 0 the source S, input 1 its smoothed copy T. With sat the
// saturation (max − min) / max of S: below MIN_SATURATION (20/255) the source, above
// MAX_SATURATION (80/255) the smoothed pixel (alpha included), in between
// (mix(S.rgb, T.rgb, T.a × k), S.a) with k rising linearly from 0 to 1.
class GPUImageBihadaBlendFilter : public GPUImageTwoInputFilter {
  public:
    GPUImageBihadaBlendFilter();

  protected:
    void renderToTexture(const std::vector<const gpu::Texture*>& inputs,
                         gpu::Texture& output) override;
    bool readsPendingTables() const override { return true; }
};

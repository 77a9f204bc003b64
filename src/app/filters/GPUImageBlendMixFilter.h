#pragma once

#include "platform/gpu/GPUImageTwoInputFilter.h"

// Two stages of a look in one pass: a blend of the overlay (input 1) into the base (input 0),
// and then the result combined with the same base, either mixed in by `mix` (as the alpha-blend
// kind does) or drawn over it (as the normal-blend kind does). The blend's result is rounded
// to 8 bits before the combining step, so the bytes are those of the two kinds rendered one
// after the other through a texture, at a pass and a texture less.
class GPUImageBlendMixFilter : public GPUImageTwoInputFilter {
  public:
    enum class Blend { Multiply, SoftLight, Screen };
    enum class Combine { Mix, Over };

    GPUImageBlendMixFilter(Blend blend, Combine combine, float mix = 1.0f);

    Blend blend() const { return blend_; }
    Combine combine() const { return combine_; }
    float mix() const { return mix_; }

  protected:
    void renderToTexture(const std::vector<const gpu::Texture*>& inputs,
                         gpu::Texture& output) override;
    bool readsPendingTables() const override { return true; }

  private:
    Blend blend_;
    Combine combine_;
    float mix_;
};

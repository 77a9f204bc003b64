#pragma once

#include "platform/gpu/GPUImageFilter.h"

// A separable Gaussian in 5 bilinear samples: weights 0.2270270270 at the centre and
// 0.3162162162, 0.0702702703 on each side, horizontal then vertical, repeated `blurPasses`
// times. The weights are those of the 9-tap kernel (924, 792, 495, 220, 66) / 4070 (a
// binomial row with its tails cut) with neighbouring side taps paired; each pair is read by
// one bilinear sample at its weighted mean position, 1.3846153846 and 3.2307692308 texels
// × `blurSize`.
class GPUImageFastBlurFilter : public GPUImageFilter {
  public:
    GPUImageFastBlurFilter();

    float blurSize() const { return blurSize_; }
    void setBlurSize(float newValue);
    unsigned blurPasses() const { return blurPasses_; }
    void setBlurPasses(unsigned newValue);

    // The blur of `in` into `out` (of its size), as a filter of these settings renders it
    // (processing queue); `early`, when given, also takes it after `earlyPasses` passes.
    static void blur(const gpu::Texture& in, gpu::Texture& out, float blurSize, int passes,
                     gpu::Texture* early = nullptr, int earlyPasses = 0);
    // The same for the alpha alone, into the alpha of `out`; its colour stays.
    static void blurAlpha(const gpu::Texture& in, gpu::Texture& out, float blurSize, int passes);

  protected:
    void renderToTexture(const std::vector<const gpu::Texture*>& inputs,
                         gpu::Texture& output) override;
    bool readsPendingTables() const override { return true; }

  private:
    float blurSize_ = 1.0f;
    unsigned blurPasses_ = 1;
    int blurSizeUniform_;
    int blurPassesUniform_;
};

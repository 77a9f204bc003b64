/*
 * Blurs a texture with five bilinear taps in each direction, leaving the repeated passes to the
 * separable convolution kernels. The static functions take their settings as arguments and need no
 * filter object; renderToTexture goes through the same code with the applied uniforms.
 */
#include "platform/gpu/GPUImageFastBlurFilter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "platform/gpu/Kernel.h"

GPUImageFastBlurFilter::GPUImageFastBlurFilter()
    : blurSizeUniform_(uniformIndex("blurSize")), blurPassesUniform_(uniformIndex("blurPasses")) {
    setBlurSize(1.0f);
    setBlurPasses(1);
}

void GPUImageFastBlurFilter::setBlurSize(float newValue) {
    blurSize_ = newValue;
    setFloat(newValue, blurSizeUniform_);
}

void GPUImageFastBlurFilter::setBlurPasses(unsigned newValue) {
    blurPasses_ = newValue;
    // Uniforms hold floats only, so the count is stored as one and cast back when rendering.
    setFloat(static_cast<float>(newValue), blurPassesUniform_);
}

namespace {

// Tap offsets scaled by the blur size, with weights that sum to 1 (0.2270 + 2 × 0.3162 + 2 ×
// 0.0703), so flat areas keep their level. A size of 2 puts the outer taps at about ±6.46 texels.
struct Taps {
    explicit Taps(float s) {
        const float o1 = 1.3846153846f * s;
        const float o2 = 3.2307692308f * s;
        taps = {{{-o2, 0.0702702703f},
                 {-o1, 0.3162162162f},
                 {0.0f, 0.2270270270f},
                 {o1, 0.3162162162f},
                 {o2, 0.0702702703f}}};
    }
    std::array<gpu::kernel::Tap, 5> taps;
};

}  // namespace

void GPUImageFastBlurFilter::blur(const gpu::Texture& in, gpu::Texture& out, float blurSize,
                                  int passes, gpu::Texture* early, int earlyPasses) {
    const Taps t(blurSize);
    // A count of 0 still makes one pass.
    gpu::kernel::convolveSeparableRepeated(in, out, t.taps.data(), int(t.taps.size()),
                                           std::max(1, passes), early, earlyPasses);
}

void GPUImageFastBlurFilter::blurAlpha(const gpu::Texture& in, gpu::Texture& out, float blurSize,
                                       int passes) {
    const Taps t(blurSize);
    gpu::kernel::convolveSeparableRepeatedAlpha(in, out, t.taps.data(), int(t.taps.size()),
                                                std::max(1, passes));
}

void GPUImageFastBlurFilter::renderToTexture(const std::vector<const gpu::Texture*>& inputs,
                                             gpu::Texture& output) {
    blur(*inputs[0], output, uniformFloat(blurSizeUniform_),
         static_cast<int>(uniformFloat(blurPassesUniform_)));
}

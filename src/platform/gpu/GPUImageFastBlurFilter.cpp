#include "platform/gpu/GPUImageFastBlurFilter.h"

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
    setFloat(static_cast<float>(newValue), blurPassesUniform_);
}

void GPUImageFastBlurFilter::renderToTexture(const std::vector<const gpu::Texture*>& inputs,
                                             gpu::Texture& output) {
    const float s = uniformFloat(blurSizeUniform_);
    const int passes = std::max(1, static_cast<int>(uniformFloat(blurPassesUniform_)));
    const float o1 = 1.3846153846f * s;
    const float o2 = 3.2307692308f * s;
    const gpu::kernel::Tap taps[5] = {{-o2, 0.0702702703f},
                                      {-o1, 0.3162162162f},
                                      {0.0f, 0.2270270270f},
                                      {o1, 0.3162162162f},
                                      {o2, 0.0702702703f}};
    gpu::kernel::convolveSeparableRepeated(*inputs[0], output, taps, 5, passes);
}

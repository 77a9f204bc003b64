#include "platform/gpu/GPUImageMotionBlurFilter.h"

#include <cmath>

#include "platform/gpu/Kernel.h"

GPUImageMotionBlurFilter::GPUImageMotionBlurFilter()
    : blurSizeUniform_(uniformIndex("blurSize")), blurAngleUniform_(uniformIndex("blurAngle")) {
    setBlurSize(1.0f);
    setBlurAngle(0.0f);
}

void GPUImageMotionBlurFilter::setBlurSize(float newValue) {
    blurSize_ = newValue;
    setFloat(newValue, blurSizeUniform_);
}

void GPUImageMotionBlurFilter::setBlurAngle(float newValue) {
    blurAngle_ = newValue;
    setFloat(newValue, blurAngleUniform_);
}

void GPUImageMotionBlurFilter::renderToTexture(const std::vector<const gpu::Texture*>& inputs,
                                               gpu::Texture& output) {
    const double size = uniformFloat(blurSizeUniform_);
    const double angle = uniformFloat(blurAngleUniform_) * M_PI / 180.0;
    const float sx = static_cast<float>(size * std::cos(angle));
    const float sy = static_cast<float>(size * std::sin(angle));
    static constexpr float kWeights[9] = {0.05f, 0.09f, 0.12f, 0.15f, 0.18f,
                                          0.15f, 0.12f, 0.09f, 0.05f};
    gpu::kernel::Tap2 taps[9];
    for (int i = 0; i < 9; ++i)
        taps[i] = {float(i - 4) * sx, float(i - 4) * sy, kWeights[i]};
    gpu::kernel::convolve2D(*inputs[0], output, taps, 9);
}

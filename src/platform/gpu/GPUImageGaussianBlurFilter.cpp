#include "platform/gpu/GPUImageGaussianBlurFilter.h"

#include "platform/gpu/Kernel.h"

GPUImageGaussianBlurFilter::GPUImageGaussianBlurFilter()
    : GPUImageTwoPassFilter(true), blurSizeUniform_(uniformIndex("blurSize")) {
    GPUImageGaussianBlurFilter::setBlurSize(1.0f);
}

void GPUImageGaussianBlurFilter::setBlurSize(float newValue) {
    blurSize_ = newValue;
    setFloat(newValue, blurSizeUniform_);
}

float GPUImageGaussianBlurFilter::appliedBlurSize() const {
    return uniformFloat(blurSizeUniform_);
}

void GPUImageGaussianBlurFilter::renderPass(int, const gpu::Texture& input, gpu::Texture& output,
                                            bool vertical) {
    const float step = appliedBlurSize();
    gpu::kernel::Tap taps[9];
    for (int i = 0; i < 9; ++i)
        taps[i] = {float(i - 4) * step, kWeights[i]};
    gpu::kernel::convolve(input, output, taps, 9, vertical);
}

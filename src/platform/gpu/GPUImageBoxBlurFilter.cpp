#include "platform/gpu/GPUImageBoxBlurFilter.h"

#include "platform/gpu/Kernel.h"

GPUImageBoxBlurFilter::GPUImageBoxBlurFilter()
    : GPUImageTwoPassFilter(false), blurSizeUniform_(uniformIndex("blurSize")) {
    setBlurSize(1.0f);
}

void GPUImageBoxBlurFilter::setBlurSize(float newValue) {
    blurSize_ = newValue;
    setFloat(newValue, blurSizeUniform_);
}

void GPUImageBoxBlurFilter::renderPass(int, const gpu::Texture& input, gpu::Texture& output,
                                       bool vertical) {
    const float s = uniformFloat(blurSizeUniform_);
    const gpu::kernel::Tap taps[5] = {
        {-3.5f * s, 0.2f}, {-1.5f * s, 0.2f}, {0.0f, 0.2f}, {1.5f * s, 0.2f}, {3.5f * s, 0.2f}};
    gpu::kernel::convolve(input, output, taps, 5, vertical);
}

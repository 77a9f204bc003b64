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

bool GPUImageBoxBlurFilter::passTaps(int, std::vector<gpu::kernel::Tap>& taps) const {
    const float s = uniformFloat(blurSizeUniform_);
    taps = {{-3.5f * s, 0.2f}, {-1.5f * s, 0.2f}, {0.0f, 0.2f}, {1.5f * s, 0.2f}, {3.5f * s, 0.2f}};
    return true;
}

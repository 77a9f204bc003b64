/*
 * Supplies the same nine weighted taps for both passes of the two-pass base class, spaced by the
 * applied blur size.
 */
#include "platform/gpu/GPUImageGaussianBlurFilter.h"

#include "platform/gpu/Kernel.h"

GPUImageGaussianBlurFilter::GPUImageGaussianBlurFilter()
    : GPUImageTwoPassFilter(true), blurSizeUniform_(uniformIndex("blurSize")) {
    // Virtual calls in a constructor do not reach a derived override; the qualified name makes
    // that plain.
    GPUImageGaussianBlurFilter::setBlurSize(1.0f);
}

void GPUImageGaussianBlurFilter::setBlurSize(float newValue) {
    blurSize_ = newValue;
    setFloat(newValue, blurSizeUniform_);
}

float GPUImageGaussianBlurFilter::appliedBlurSize() const {
    return uniformFloat(blurSizeUniform_);
}

bool GPUImageGaussianBlurFilter::passTaps(int, std::vector<gpu::kernel::Tap>& taps) const {
    const float step = appliedBlurSize();
    taps.clear();
    // At a blur size of 1.5 the taps run from −6 to +6 texels.
    for (int i = 0; i < 9; ++i)
        taps.push_back({float(i - 4) * step, kWeights[i]});
    return true;
}

#include "platform/gpu/GPUImageSaturationFilter.h"

#include "platform/gpu/Kernel.h"

GPUImageSaturationFilter::GPUImageSaturationFilter()
    : saturationUniform_(uniformIndex("saturation")) {
    setSaturation(1.0f);
}

void GPUImageSaturationFilter::setSaturation(float newValue) {
    saturation_ = newValue;
    setFloat(newValue, saturationUniform_);
}

namespace {

auto saturate(float s) {
    return [s](gpu::kernel::Pixel& p) {
        const float l = 0.2125f * p.r + 0.7154f * p.g + 0.0721f * p.b;
        p.r = l + (p.r - l) * s;
        p.g = l + (p.g - l) * s;
        p.b = l + (p.b - l) * s;
    };
}

}  // namespace

void GPUImageSaturationFilter::renderToTexture(const std::vector<const gpu::Texture*>& inputs,
                                               gpu::Texture& output) {
    gpu::kernel::map1(*inputs[0], output, saturate(uniformFloat(saturationUniform_)));
}

std::shared_ptr<const gpu::kernel::RowKernel> GPUImageSaturationFilter::pixelKernel() const {
    return gpu::kernel::rowKernel(saturate(uniformFloat(saturationUniform_)));
}

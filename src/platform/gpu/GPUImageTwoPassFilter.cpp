#include "platform/gpu/GPUImageTwoPassFilter.h"

#include "platform/gpu/Kernel.h"
#include "platform/gpu/Texture.h"
#include "platform/gpu/TexturePool.h"

GPUImageTwoPassFilter::GPUImageTwoPassFilter(bool firstPassVertical)
    : firstPassVertical_(firstPassVertical) {}

bool GPUImageTwoPassFilter::passTaps(int, std::vector<gpu::kernel::Tap>&) const {
    return false;
}

bool GPUImageTwoPassFilter::convolutionsOnly() const {
    std::vector<gpu::kernel::Tap> taps;
    return passTaps(0, taps) && passTaps(1, taps);
}

bool GPUImageTwoPassFilter::readsPendingTables() const {
    return convolutionsOnly();
}

void GPUImageTwoPassFilter::renderPass(int pass, const gpu::Texture& input, gpu::Texture& output,
                                       bool vertical) {
    std::vector<gpu::kernel::Tap> taps;
    passTaps(pass, taps);
    gpu::kernel::convolve(input, output, taps.data(), static_cast<int>(taps.size()), vertical);
}

void GPUImageTwoPassFilter::renderToTexture(const std::vector<const gpu::Texture*>& inputs,
                                            gpu::Texture& output) {
    bool vertical = firstPassVertical_;
    if (GPUImageRotationSwapsWidthAndHeight(inputRotation(0)))
        vertical = !vertical;
    std::vector<gpu::kernel::Tap> first, second;
    if (passTaps(0, first) && passTaps(1, second)) {
        gpu::kernel::convolveSeparable(*inputs[0], output, first.data(),
                                       static_cast<int>(first.size()), second.data(),
                                       static_cast<int>(second.size()), vertical);
        return;
    }
    auto intermediate = gpu::TexturePool::shared().acquire(output.width(), output.height());
    renderPass(0, *inputs[0], *intermediate, vertical);
    renderPass(1, *intermediate, output, !vertical);
}

#include "platform/gpu/GPUImageTwoPassFilter.h"

#include "platform/gpu/Texture.h"
#include "platform/gpu/TexturePool.h"

GPUImageTwoPassFilter::GPUImageTwoPassFilter(bool firstPassVertical)
    : firstPassVertical_(firstPassVertical) {}

void GPUImageTwoPassFilter::renderToTexture(const std::vector<const gpu::Texture*>& inputs,
                                            gpu::Texture& output) {
    bool vertical = firstPassVertical_;
    if (GPUImageRotationSwapsWidthAndHeight(inputRotation(0)))
        vertical = !vertical;
    auto intermediate = gpu::TexturePool::shared().acquire(output.width(), output.height());
    renderPass(0, *inputs[0], *intermediate, vertical);
    renderPass(1, *intermediate, output, !vertical);
}

#include "platform/gpu/GPUImageGrayscaleFilter.h"

#include "platform/gpu/Kernel.h"

GPUImageGrayscaleFilter::GPUImageGrayscaleFilter() = default;

void GPUImageGrayscaleFilter::renderToTexture(const std::vector<const gpu::Texture*>& inputs,
                                              gpu::Texture& output) {
    gpu::kernel::map1(*inputs[0], output, [](gpu::kernel::Pixel& p) {
        const float l = 0.2125f * p.r + 0.7154f * p.g + 0.0721f * p.b;
        p.r = p.g = p.b = l;
    });
}

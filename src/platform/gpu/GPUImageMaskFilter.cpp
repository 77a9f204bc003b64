#include "platform/gpu/GPUImageMaskFilter.h"

#include "platform/gpu/Kernel.h"

GPUImageMaskFilter::GPUImageMaskFilter() = default;

void GPUImageMaskFilter::renderToTexture(const std::vector<const gpu::Texture*>& inputs,
                                         gpu::Texture& output) {
    gpu::kernel::map2(*inputs[0], *inputs[1], output,
                      [](gpu::kernel::Pixel& B, const gpu::kernel::Pixel& O) {
                          B.a = (O.r + O.g + O.b) / 3.0f * O.a;
                      });
}

#include "platform/gpu/GPUImageLightenBlendFilter.h"

#include "platform/gpu/Kernel.h"

GPUImageLightenBlendFilter::GPUImageLightenBlendFilter() = default;

void GPUImageLightenBlendFilter::renderToTexture(const std::vector<const gpu::Texture*>& inputs,
                                                 gpu::Texture& output) {
    gpu::kernel::map2(*inputs[0], *inputs[1], output,
                      [](gpu::kernel::Pixel& B, const gpu::kernel::Pixel& O) {
                          B.r = std::max(B.r, O.r);
                          B.g = std::max(B.g, O.g);
                          B.b = std::max(B.b, O.b);
                          B.a = std::max(B.a, O.a);
                      });
}

#include "platform/gpu/GPUImageScreenBlendFilter.h"

#include "platform/gpu/Kernel.h"

GPUImageScreenBlendFilter::GPUImageScreenBlendFilter() = default;

void GPUImageScreenBlendFilter::renderToTexture(const std::vector<const gpu::Texture*>& inputs,
                                                gpu::Texture& output) {
    gpu::kernel::map2(*inputs[0], *inputs[1], output,
                      [](gpu::kernel::Pixel& B, const gpu::kernel::Pixel& O) {
                          B.r = 1.0f - (1.0f - O.r) * (1.0f - B.r);
                          B.g = 1.0f - (1.0f - O.g) * (1.0f - B.g);
                          B.b = 1.0f - (1.0f - O.b) * (1.0f - B.b);
                          B.a = 1.0f - (1.0f - O.a) * (1.0f - B.a);
                      });
}

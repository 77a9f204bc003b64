#include "platform/gpu/GPUImageColorBlendFilter.h"

#include "platform/gpu/Kernel.h"

GPUImageColorBlendFilter::GPUImageColorBlendFilter() = default;

void GPUImageColorBlendFilter::renderToTexture(const std::vector<const gpu::Texture*>& inputs,
                                               gpu::Texture& output) {
    gpu::kernel::map2(*inputs[0], *inputs[1], output,
                      [](gpu::kernel::Pixel& B, const gpu::kernel::Pixel& O) {
                          gpu::kernel::Pixel c = O;
                          gpu::kernel::setLum(c, gpu::kernel::lum(B));
                          const float oa = O.a;
                          B.r = B.r * (1.0f - oa) + c.r * oa;
                          B.g = B.g * (1.0f - oa) + c.g * oa;
                          B.b = B.b * (1.0f - oa) + c.b * oa;
                      });
}

#include "platform/gpu/GPUImageMultiplyBlendFilter.h"

#include "platform/gpu/Kernel.h"

GPUImageMultiplyBlendFilter::GPUImageMultiplyBlendFilter() = default;

void GPUImageMultiplyBlendFilter::renderToTexture(const std::vector<const gpu::Texture*>& inputs,
                                                  gpu::Texture& output) {
    gpu::kernel::map2(*inputs[0], *inputs[1], output,
                      [](gpu::kernel::Pixel& B, const gpu::kernel::Pixel& O) {
                          const float ba = B.a, oa = O.a;
                          B.r = O.r * B.r + O.r * (1.0f - ba) + B.r * (1.0f - oa);
                          B.g = O.g * B.g + O.g * (1.0f - ba) + B.g * (1.0f - oa);
                          B.b = O.b * B.b + O.b * (1.0f - ba) + B.b * (1.0f - oa);
                          B.a = O.a * B.a + O.a * (1.0f - ba) + B.a * (1.0f - oa);
                      });
}

#include "app/filters/GPUImageOldNormalBlendFilter.h"

#include "platform/gpu/Kernel.h"

GPUImageOldNormalBlendFilter::GPUImageOldNormalBlendFilter() = default;

void GPUImageOldNormalBlendFilter::renderToTexture(const std::vector<const gpu::Texture*>& inputs,
                                                   gpu::Texture& output) {
    gpu::kernel::map2(*inputs[0], *inputs[1], output,
                      [](gpu::kernel::Pixel& B, const gpu::kernel::Pixel& O) {
                          const float keep = B.a * (1.0f - O.a);
                          B.r = O.r + B.r * keep;
                          B.g = O.g + B.g * keep;
                          B.b = O.b + B.b * keep;
                          B.a = O.a + keep;
                      });
}

#include "platform/gpu/GPUImageNormalBlendFilter.h"

#include "platform/gpu/Kernel.h"

GPUImageNormalBlendFilter::GPUImageNormalBlendFilter() = default;

void GPUImageNormalBlendFilter::renderToTexture(const std::vector<const gpu::Texture*>& inputs,
                                                gpu::Texture& output) {
    gpu::kernel::map2(*inputs[0], *inputs[1], output,
                      [](gpu::kernel::Pixel& B, const gpu::kernel::Pixel& O) {
                          const float a = O.a + B.a * (1.0f - O.a);
                          const float reciprocal = 1.0f / a;
                          const float inv = a > 0.0f ? reciprocal : 1.0f;
                          const float wb = B.a * (1.0f - O.a);
                          B.r = (O.r * O.a + B.r * wb) * inv;
                          B.g = (O.g * O.a + B.g * wb) * inv;
                          B.b = (O.b * O.a + B.b * wb) * inv;
                          B.a = a;
                      });
}

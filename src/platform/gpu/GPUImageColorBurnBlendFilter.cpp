#include "platform/gpu/GPUImageColorBurnBlendFilter.h"

#include "platform/gpu/Kernel.h"

GPUImageColorBurnBlendFilter::GPUImageColorBurnBlendFilter() = default;

void GPUImageColorBurnBlendFilter::renderToTexture(const std::vector<const gpu::Texture*>& inputs,
                                                   gpu::Texture& output) {
    gpu::kernel::map2(*inputs[0], *inputs[1], output,
                      [](gpu::kernel::Pixel& B, const gpu::kernel::Pixel& O) {
                          auto ch = [](float b, float o) {
                              const float quotient = (1.0f - b) / o;
                              const float q = o > 0.0f ? quotient : (b >= 1.0f ? 0.0f : 1.0f);
                              return 1.0f - q;
                          };
                          B.r = ch(B.r, O.r);
                          B.g = ch(B.g, O.g);
                          B.b = ch(B.b, O.b);
                          B.a = ch(B.a, O.a);
                      });
}

#include "platform/gpu/GPUImageOverlayBlendFilter.h"

#include "platform/gpu/Kernel.h"

GPUImageOverlayBlendFilter::GPUImageOverlayBlendFilter() = default;

void GPUImageOverlayBlendFilter::renderToTexture(const std::vector<const gpu::Texture*>& inputs,
                                                 gpu::Texture& output) {
    gpu::kernel::map2(*inputs[0], *inputs[1], output,
                      [](gpu::kernel::Pixel& B, const gpu::kernel::Pixel& O) {
                          const float ba = B.a, oa = O.a;
                          auto ch = [&](float b, float o) {
                              const float rest = o * (1.0f - ba) + b * (1.0f - oa);
                              const float low = 2.0f * o * b + rest;
                              const float high = oa * ba - 2.0f * (ba - b) * (oa - o) + rest;
                              return 2.0f * b < ba ? low : high;
                          };
                          B.r = ch(B.r, O.r);
                          B.g = ch(B.g, O.g);
                          B.b = ch(B.b, O.b);
                          B.a = 1.0f;
                      });
}

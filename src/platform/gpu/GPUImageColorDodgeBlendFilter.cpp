#include "platform/gpu/GPUImageColorDodgeBlendFilter.h"

#include "platform/gpu/Kernel.h"

GPUImageColorDodgeBlendFilter::GPUImageColorDodgeBlendFilter() = default;

void GPUImageColorDodgeBlendFilter::renderToTexture(const std::vector<const gpu::Texture*>& inputs,
                                                    gpu::Texture& output) {
    gpu::kernel::map2(*inputs[0], *inputs[1], output,
                      [](gpu::kernel::Pixel& B, const gpu::kernel::Pixel& O) {
                          const float ba = B.a, oa = O.a;
                          const float k = oa * ba;
                          const float inv = 1.0f / std::clamp(oa, 0.01f, 1.0f);
                          auto ch = [&](float b, float o) {
                              const float e = o * (1.0f - ba) + b * (1.0f - oa);
                              const float q = std::clamp(o * inv, 0.0f, 0.99f);
                              const float dodged = b * oa / (1.0f - q) + e;
                              return o * ba + b * oa <= k ? dodged : k + e;
                          };
                          B.r = ch(B.r, O.r);
                          B.g = ch(B.g, O.g);
                          B.b = ch(B.b, O.b);
                          B.a = 1.0f;
                      });
}

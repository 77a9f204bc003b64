#include "app/filters/GPUImageBihadaBlendFilter.h"

#include "platform/gpu/Kernel.h"

namespace {
constexpr float MIN_SATURATION = 20.0f / 255.0f;
constexpr float MAX_SATURATION = 80.0f / 255.0f;
}  // namespace

GPUImageBihadaBlendFilter::GPUImageBihadaBlendFilter() = default;

void GPUImageBihadaBlendFilter::renderToTexture(const std::vector<const gpu::Texture*>& inputs,
                                                gpu::Texture& output) {
    gpu::kernel::map2(*inputs[0], *inputs[1], output,
                      [](gpu::kernel::Pixel& S, const gpu::kernel::Pixel& T) {
                          const float m = std::max(std::max(S.r, S.g), S.b);
                          const float n = std::min(std::min(S.r, S.g), S.b);
                          const float sat = m > 0.0f ? (m - n) / m : 0.0f;
                          if (sat < MIN_SATURATION) return;
                          if (sat > MAX_SATURATION) {
                              S = T;
                              return;
                          }
                          const float k = (sat - MIN_SATURATION) / (MAX_SATURATION - MIN_SATURATION);
                          const float t = T.a * k;
                          S.r += (T.r - S.r) * t;
                          S.g += (T.g - S.g) * t;
                          S.b += (T.b - S.b) * t;
                      });
}

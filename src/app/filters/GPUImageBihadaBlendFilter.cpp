/*
 * Mixes a picture with its smoothed copy pixel by pixel, letting the source's own saturation
 * decide how much of the copy shows.
 */
#include "app/filters/GPUImageBihadaBlendFilter.h"

#include "platform/gpu/Kernel.h"

namespace {
constexpr float MIN_SATURATION = 20.0f / 255.0f;
constexpr float MAX_SATURATION = 80.0f / 255.0f;
}  // namespace

GPUImageBihadaBlendFilter::GPUImageBihadaBlendFilter() = default;

void GPUImageBihadaBlendFilter::renderToTexture(const std::vector<const gpu::Texture*>& inputs,
                                                gpu::Texture& output) {
    gpu::kernel::map2(
        *inputs[0], *inputs[1], output, [](gpu::kernel::Pixel& S, const gpu::kernel::Pixel& T) {
            const float m = std::max(std::max(S.r, S.g), S.b);
            const float n = std::min(std::min(S.r, S.g), S.b);
            // For black, m is 0 and this division gives no usable number; the next line replaces
            // it by 0, so black stays as the source.
            const float ratio = (m - n) / m;
            const float sat = m > 0.0f ? ratio : 0.0f;
            // For S = (200, 180, 180) / 255, sat is 0.1 and k about 0.09, so an opaque T
            // contributes some 9 percent.
            const float k = (sat - MIN_SATURATION) / (MAX_SATURATION - MIN_SATURATION);
            const float t = T.a * k;
            const float mr = S.r + (T.r - S.r) * t;
            const float mg = S.g + (T.g - S.g) * t;
            const float mb = S.b + (T.b - S.b) * t;
            // Below the band the source, above it the smoothed pixel, between a mix.
            const bool low = sat < MIN_SATURATION;
            const bool high = sat > MAX_SATURATION;
            S.r = low ? S.r : (high ? T.r : mr);
            S.g = low ? S.g : (high ? T.g : mg);
            S.b = low ? S.b : (high ? T.b : mb);
            S.a = high ? T.a : S.a;
        });
}

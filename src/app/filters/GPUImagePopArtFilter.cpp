#include "app/filters/GPUImagePopArtFilter.h"

#include "app/filters/HSVConversion.h"
#include "platform/gpu/Kernel.h"

GPUImagePopArtFilter::GPUImagePopArtFilter() = default;

void GPUImagePopArtFilter::renderToTexture(const std::vector<const gpu::Texture*>& inputs,
                                           gpu::Texture& output) {
    gpu::kernel::map1(*inputs[0], output, [](gpu::kernel::Pixel& p) {
        auto hsv = HSVConversion::toHSV(p.r, p.g, p.b);
        const float s0 = hsv.s;
        // The first band the saturation lies above sets its factor.
        float factor = 0.2f;
        factor = s0 > 0.4f * 255.0f ? 0.25f : factor;
        factor = s0 > 0.5f * 255.0f ? 0.35f : factor;
        factor = s0 > 0.6f * 255.0f ? 0.45f : factor;
        factor = s0 > 0.7f * 255.0f ? 0.55f : factor;
        factor = s0 > 0.85f * 255.0f ? 1.2f : factor;
        const float s = s0 * factor;
        // 0.85 × 225, not × 255: the threshold the look was tuned with.
        // Hues in (0, 60] or [300, 360] are warm.
        float warm = hsv.h <= 60.0f ? 1.0f : 0.0f;
        warm = hsv.h > 0.0f ? warm : 0.0f;
        float highWarm = hsv.h >= 300.0f ? 1.0f : 0.0f;
        highWarm = hsv.h <= 360.0f ? highWarm : 0.0f;
        warm = highWarm > 0.0f ? 1.0f : warm;
        const float strong = s > 0.85f * 225.0f ? warm : 0.0f;
        const float boosted = s * 4.0f;
        HSVConversion::toRGB(hsv.h, strong > 0.0f ? boosted : s, hsv.v * 1.3f, p);
    });
}

#include "app/filters/GPUImagePopArtFilter.h"

#include "app/filters/HSVConversion.h"
#include "platform/gpu/Kernel.h"

GPUImagePopArtFilter::GPUImagePopArtFilter() = default;

void GPUImagePopArtFilter::renderToTexture(const std::vector<const gpu::Texture*>& inputs,
                                           gpu::Texture& output) {
    gpu::kernel::map1(*inputs[0], output, [](gpu::kernel::Pixel& p) {
        auto hsv = HSVConversion::toHSV(p.r, p.g, p.b);
        float s = hsv.s;
        if (s > 0.85f * 255.0f) {
            s *= 1.2f;
        } else if (s > 0.7f * 255.0f) {
            s *= 0.55f;
        } else if (s > 0.6f * 255.0f) {
            s *= 0.45f;
        } else if (s > 0.5f * 255.0f) {
            s *= 0.35f;
        } else if (s > 0.4f * 255.0f) {
            s *= 0.25f;
        } else {
            s *= 0.2f;
        }
        // 0.85 × 225, not × 255: the threshold the look was tuned with.
        const bool warm = (hsv.h > 0.0f && hsv.h <= 60.0f) || (hsv.h >= 300.0f && hsv.h <= 360.0f);
        if (warm && s > 0.85f * 225.0f) s *= 4.0f;
        HSVConversion::toRGB(hsv.h, s, hsv.v * 1.3f, p);
    });
}

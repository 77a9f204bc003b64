#include "app/filters/GPUImageFaceFilter.h"

#include <cmath>

#include "app/filters/HSVConversion.h"
#include "platform/gpu/Kernel.h"

GPUImageFaceFilter::GPUImageFaceFilter() = default;

void GPUImageFaceFilter::renderToTexture(const std::vector<const gpu::Texture*>& inputs,
                                         gpu::Texture& output) {
    constexpr float va = 0.005f;
    gpu::kernel::map1(*inputs[0], output, [](gpu::kernel::Pixel& p) {
        // The channels are divided by 255 first: v lies at most at 1/255.
        const auto hsv = HSVConversion::toHSV(p.r / 255.0f, p.g / 255.0f, p.b / 255.0f);
        const float h = hsv.h;
        const float s = hsv.s / 255.0f;
        const float v = hsv.v;
        const float dv = (v - va) / (0.5f * va);
        auto bell = [dv](float dh) { return gpu::kernel::expFast(-0.5f * (dh * dh + dv * dv)); };
        // Near 0° and near 360° the same bells, one turn apart.
        const float hh = h < 180.0f ? h : h - 360.0f;
        const float alpha = bell((hh - 30.0f) / 30.0f) * (1.0f - bell(hh / 10.0f));
        // s is handed over as if on the 0-255 scale.
        HSVConversion::toRGB(h, s, v, p);
        p.a = alpha;
    });
}

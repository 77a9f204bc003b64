#include "app/filters/GPUImageZedevazFilter.h"

#include <cmath>

#include "app/filters/HSVConversion.h"
#include "platform/gpu/Kernel.h"

GPUImageZedevazFilter::GPUImageZedevazFilter() : alphaUniform_(uniformIndex("alpha")) {
    setAlpha(1.0f);
}

void GPUImageZedevazFilter::setAlpha(float newValue) {
    alpha_ = newValue;
    setFloat(newValue, alphaUniform_);
}

void GPUImageZedevazFilter::renderToTexture(const std::vector<const gpu::Texture*>& inputs,
                                            gpu::Texture& output) {
    constexpr float va = 0.005f, vb = 0.005f, sa = 1.0f, sb = 1.0f;
    constexpr float sx = 0.05f * sa, sy = 0.2f * sb;
    constexpr float vx = 0.4f * va, vy = 0.5f * vb;
    gpu::kernel::map1(*inputs[0], output, [](gpu::kernel::Pixel& p) {
        const auto hsv = HSVConversion::toHSV(p.r, p.g, p.b);
        const float h = hsv.h;
        float s = hsv.s / 255.0f;
        float v = hsv.v / 255.0f;
        const float bv = (v - 0.1f * va) / (0.2f * vb);
        const float bs = s / (0.1f * sa);
        const float black = std::exp(-0.5f * (bv * bv + bs * bs));
        const float wv = (v - va) / (0.2f * vb);
        const float ws = (s - 0.1f) / (0.2f * sa);
        const float white = std::exp(-0.5f * (wv * wv + ws * ws));
        s = s > sx ? ((sy - sb) / ((sx - sa) * (sx - sa))) * (s - sa) * (s - sa) + sb
                   : (sy / (sx * sx)) * s * s;
        v = v > vx ? ((vy - vb) / ((vx - va) * (vx - va))) * (v - va) * (v - va) + vb
                   : (vy / (vx * vx)) * v * v;
        s = s * (1.0f - white) * (1.0f - black);
        if (h > 100.0f && h < 220.0f && v > 0.9f * va && s < 0.1f * sa) s = 3.0f * s;
        v = (-vb / (va * va)) * (v - va) * (v - va) + vb;
        HSVConversion::toRGB(h, 255.0f * s, 255.0f * v, p);
    });
}

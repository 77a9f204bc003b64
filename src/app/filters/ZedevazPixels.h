#pragma once

// The per-pixel work of the ZEDEVAZ looks, shared by the kinds that draw one stage each and by
// the pass that draws a whole look: the same float operations in both, so the same bytes.
// Include only from the files that draw: it brings in the kernels.

#include "app/filters/HSVConversion.h"
#include "platform/gpu/BlendFormulas.h"
#include "platform/gpu/Kernel.h"

namespace zedevaz {

using gpu::kernel::Pixel;

// A fixed remap of saturation and value in HSV space; alpha stays.
[[gnu::always_inline]] inline void remap(Pixel& p) {
    constexpr float va = 0.005f, vb = 0.005f, sa = 1.0f, sb = 1.0f;
    constexpr float sx = 0.05f * sa, sy = 0.2f * sb;
    constexpr float vx = 0.4f * va, vy = 0.5f * vb;
    const auto hsv = HSVConversion::toHSV(p.r, p.g, p.b);
    const float h = hsv.h;
    float s = hsv.s / 255.0f;
    float v = hsv.v / 255.0f;
    const float bv = (v - 0.1f * va) / (0.2f * vb);
    const float bs = s / (0.1f * sa);
    const float black = gpu::kernel::expFast(-0.5f * (bv * bv + bs * bs));
    const float wv = (v - va) / (0.2f * vb);
    const float ws = (s - 0.1f) / (0.2f * sa);
    const float white = gpu::kernel::expFast(-0.5f * (wv * wv + ws * ws));
    const float sHigh = ((sy - sb) / ((sx - sa) * (sx - sa))) * (s - sa) * (s - sa) + sb;
    const float sLow = (sy / (sx * sx)) * s * s;
    s = s > sx ? sHigh : sLow;
    const float vHigh = ((vy - vb) / ((vx - va) * (vx - va))) * (v - va) * (v - va) + vb;
    const float vLow = (vy / (vx * vx)) * v * v;
    v = v > vx ? vHigh : vLow;
    s = s * (1.0f - white) * (1.0f - black);
    const float tripled = 3.0f * s;
    // Tripled for hues in (100, 220) with v above 0.9 va and s below 0.1 sa.
    float k = h > 100.0f ? 1.0f : 0.0f;
    k = h < 220.0f ? k : 0.0f;
    k = v > 0.9f * va ? k : 0.0f;
    k = s < 0.1f * sa ? k : 0.0f;
    s = k > 0.0f ? tripled : s;
    v = (-vb / (va * va)) * (v - va) * (v - va) + vb;
    HSVConversion::toRGB(h, 255.0f * s, 255.0f * v, p);
}

// A skin-tone weight in the alpha channel: high for orange hues near 30°, small at pure red.
// The colour channels come out at most 1/255.
[[gnu::always_inline]] inline void skinTone(Pixel& p) {
    constexpr float va = 0.005f;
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
}

// B mixed by m with blend(B, O), that blend rounded to 8 bits first as a texture between two
// passes would round it.
template <class BlendStep>
[[gnu::always_inline]] inline void blendThenMix(Pixel& B, const Pixel& O, BlendStep blend,
                                                float m) {
    Pixel blended = B;
    blend(blended, O);
    gpu::blend::level(blended);
    gpu::blend::alphaMix(B, blended, m);
}

// blend(B, O), rounded to 8 bits, drawn over B.
template <class BlendStep>
[[gnu::always_inline]] inline void blendThenOver(Pixel& B, const Pixel& O, BlendStep blend) {
    Pixel blended = B;
    blend(blended, O);
    gpu::blend::level(blended);
    gpu::blend::normal(B, blended);
}

}  // namespace zedevaz

#pragma once

// The per-pixel formulas of the blend kinds, B the base (input 0) and O the overlay (input 1),
// in one place so that a kind that chains two of them in one pass does exactly their float
// operations. Each writes its result into B.

#include "platform/gpu/Kernel.h"

namespace gpu::blend {

using kernel::Pixel;

[[gnu::always_inline]] inline void multiply(Pixel& B, const Pixel& O) {
    const float ba = B.a, oa = O.a;
    B.r = O.r * B.r + O.r * (1.0f - ba) + B.r * (1.0f - oa);
    B.g = O.g * B.g + O.g * (1.0f - ba) + B.g * (1.0f - oa);
    B.b = O.b * B.b + O.b * (1.0f - ba) + B.b * (1.0f - oa);
    B.a = O.a * B.a + O.a * (1.0f - ba) + B.a * (1.0f - oa);
}

[[gnu::always_inline]] inline void softLight(Pixel& B, const Pixel& O) {
    const float ba = B.a, oa = O.a;
    const float reciprocal = 1.0f / ba;
    const float inv = ba > 0.0f ? reciprocal : 0.0f;
    auto ch = [&](float b, float o) {
        const float q = b * inv;
        return b * (oa * q + 2.0f * o * (1.0f - q)) + o * (1.0f - ba) + b * (1.0f - oa);
    };
    B.r = ch(B.r, O.r);
    B.g = ch(B.g, O.g);
    B.b = ch(B.b, O.b);
    B.a = ch(B.a, O.a);
}

[[gnu::always_inline]] inline void screen(Pixel& B, const Pixel& O) {
    B.r = 1.0f - (1.0f - O.r) * (1.0f - B.r);
    B.g = 1.0f - (1.0f - O.g) * (1.0f - B.g);
    B.b = 1.0f - (1.0f - O.b) * (1.0f - B.b);
    B.a = 1.0f - (1.0f - O.a) * (1.0f - B.a);
}

// O over B.
[[gnu::always_inline]] inline void normal(Pixel& B, const Pixel& O) {
    const float a = O.a + B.a * (1.0f - O.a);
    const float reciprocal = 1.0f / a;
    const float inv = a > 0.0f ? reciprocal : 1.0f;
    const float wb = B.a * (1.0f - O.a);
    B.r = (O.r * O.a + B.r * wb) * inv;
    B.g = (O.g * O.a + B.g * wb) * inv;
    B.b = (O.b * O.a + B.b * wb) * inv;
    B.a = a;
}

// colour = mix(B, O, O.a × m); alpha stays B's.
[[gnu::always_inline]] inline void alphaMix(Pixel& B, const Pixel& O, float m) {
    const float t = O.a * m;
    B.r += (O.r - B.r) * t;
    B.g += (O.g - B.g) * t;
    B.b += (O.b - B.b) * t;
}

// A channel as the next stage reads it from an 8-bit texture: rounded as pack does, then
// taken back to 0..1 as a block load does.
[[gnu::always_inline]] inline float level(float x) {
    return static_cast<float>(kernel::pack(x)) * kernel::kInv255;
}
[[gnu::always_inline]] inline void level(Pixel& p) {
    p.r = level(p.r);
    p.g = level(p.g);
    p.b = level(p.b);
    p.a = level(p.a);
}

}  // namespace gpu::blend

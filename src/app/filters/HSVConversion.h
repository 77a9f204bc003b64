#pragma once

// The HSV conversions shared by the Zedevaz, PopArt and Face kinds, with the forms those
// kinds rely on: S on a 0-255 scale, V on the scale of the channels, an H of 360 or more
// turned into floor(H / 360) and the fraction mirrored in the third sixth. Written with
// selects instead of branches so that the per-pixel loops vectorise.

#include <algorithm>
#include <cmath>

#include "platform/gpu/Kernel.h"

namespace HSVConversion {

struct HSV {
    float h, s, v;
};

[[gnu::always_inline]] inline HSV toHSV(float r, float g, float b) {
    const float mx = std::max(std::max(r, g), b);
    const float mn = std::min(std::min(r, g), b);
    const float d = mx - mn;
    const float inv = 60.0f / std::max(d, 1e-30f);
    const float hr = (g - b) * inv;
    const float hg = (b - r) * inv + 120.0f;
    const float hb = (r - g) * inv + 240.0f;
    float h = mx == r ? hr : (mx == g ? hg : hb);
    h = d > 0.0f ? h : 0.0f;
    const float wrapped = h + 360.0f;
    h = h < 0.0f ? wrapped : h;
    const float s = 255.0f * d / std::max(mx, 1e-30f);
    return {h, mx > 0.0f ? s : 0.0f, mx};
}

// Writes r, g, b of p (alpha untouched).
[[gnu::always_inline]] inline void toRGB(float h, float s, float v, gpu::kernel::Pixel& p) {
    const float turns = gpu::kernel::floorFast(h / 360.0f);
    h = h >= 360.0f ? turns : h;
    const float wrapped = h + 360.0f;
    h = h < 0.0f ? wrapped : h;
    s = std::min(std::max(s, 0.0f), 255.0f);
    v = std::min(std::max(v, 0.0f), 255.0f);
    // The sixth of the circle, kept as a float so that the selects below stay in one type.
    const float i = std::fabs(gpu::kernel::floorFast(h / 60.0f));
    const float f0 = h / 60.0f - i;
    const float f = i == 2.0f ? 1.0f - f0 : f0;
    const float sn = s / 255.0f;
    const float pp = v * (1.0f - sn);
    const float q = v * (1.0f - sn * f);
    const float t = v * (1.0f - (1.0f - f) * sn);
    // Sixths 0..5: (v,t,p) (q,v,p) (p,v,q) (p,q,v) (t,p,v) (v,p,q).
    const bool i0 = i == 0.0f, i1 = i == 1.0f, i2 = i == 2.0f;
    const bool i3 = i == 3.0f, i4 = i == 4.0f, i5 = i == 5.0f;
    const float r1 = i4 ? t : pp;
    const float r2 = i1 ? q : r1;
    p.r = (i0 | i5) ? v : r2;
    const float g1 = i3 ? q : pp;
    const float g2 = i0 ? t : g1;
    p.g = (i1 | i2) ? v : g2;
    const float b1 = (i2 | i5) ? q : pp;
    p.b = (i3 | i4) ? v : b1;
}

}  // namespace HSVConversion

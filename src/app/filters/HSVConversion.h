#pragma once

// The HSV conversions shared by the Zedevaz, PopArt and Face kinds, with the forms those
// kinds rely on: S on a 0-255 scale, V on the scale of the channels, an H of 360 or more
// turned into floor(H / 360) and the fraction mirrored in the third sixth.

#include <algorithm>
#include <cmath>

#include "platform/gpu/Kernel.h"

namespace HSVConversion {

struct HSV {
    float h, s, v;
};

inline HSV toHSV(float r, float g, float b) {
    const float mx = std::max(std::max(r, g), b);
    const float mn = std::min(std::min(r, g), b);
    const float d = mx - mn;
    float h = 0.0f;
    if (d > 0.0f) {
        if (mx == r) {
            h = 60.0f * (g - b) / d;
        } else if (mx == g) {
            h = 60.0f * (b - r) / d + 120.0f;
        } else {
            h = 60.0f * (r - g) / d + 240.0f;
        }
    }
    if (h < 0.0f) h += 360.0f;
    const float s = mx > 0.0f ? 255.0f * d / mx : 0.0f;
    return {h, s, mx};
}

// Writes r, g, b of p (alpha untouched).
inline void toRGB(float h, float s, float v, gpu::kernel::Pixel& p) {
    if (h >= 360.0f) h = std::floor(h / 360.0f);
    if (h < 0.0f) h += 360.0f;
    s = std::clamp(s, 0.0f, 255.0f);
    v = std::clamp(v, 0.0f, 255.0f);
    const int i = std::abs(static_cast<int>(std::floor(h / 60.0f)));
    float f = h / 60.0f - static_cast<float>(i);
    if (i == 2) f = 1.0f - f;
    const float sn = s / 255.0f;
    const float pp = v * (1.0f - sn);
    const float q = v * (1.0f - sn * f);
    const float t = v * (1.0f - (1.0f - f) * sn);
    switch (i) {
        case 1: p.r = q; p.g = v; p.b = pp; break;
        case 2: p.r = pp; p.g = v; p.b = q; break;
        case 3: p.r = pp; p.g = q; p.b = v; break;
        case 4: p.r = t; p.g = pp; p.b = v; break;
        case 5: p.r = v; p.g = pp; p.b = q; break;
        default: p.r = v; p.g = t; p.b = pp; break;
    }
}

}  // namespace HSVConversion

#pragma once

// Building blocks of the per-pixel kernels: 8-bit texels become floats in 0..1, a kernel
// works on blocks of pixels laid out channel by channel (which the compiler vectorises), and
// results are rounded back to 8 bits. Rows are split across the kernel pool.

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gpu/ChannelTables.h"
#include "platform/gpu/KernelPool.h"
#include "platform/gpu/PendingStep.h"
#include "platform/gpu/Texture.h"
#include "platform/gpu/TextureRows.h"

namespace gpu::kernel {

struct Pixel {
    float r, g, b, a;
};

inline constexpr int kBlock = 64;
inline constexpr float kInv255 = 1.0f / 255.0f;

// Rounds to the nearest level like a GPU writing an 8-bit target; NaN becomes 0.
[[gnu::always_inline]] inline std::uint8_t pack(float x) {
    float v = x * 255.0f + 0.5f;
    v = std::max(0.0f, v);
    v = std::min(v, 255.0f);
    return static_cast<std::uint8_t>(static_cast<int>(v));
}

[[gnu::always_inline]] inline float clamp01(float x) {
    return std::min(std::max(x, 0.0f), 1.0f);
}
[[gnu::always_inline]] inline float mix(float x, float y, float t) {
    return x + (y - x) * t;
}
[[gnu::always_inline]] inline float smoothstep(float e0, float e1, float x) {
    float t = clamp01((x - e0) / (e1 - e0));
    return t * t * (3.0f - 2.0f * t);
}
// e^x to about one part in 10^7, written so that it vectorises (no library call): 2^n by
// the exponent bits, e^r on the remainder by a polynomial. Arguments are clamped to
// [−87, 88], where the result is a normal float.
// floor that vectorises without SSE4.1 (|x| below 2^31).
[[gnu::always_inline]] inline float floorFast(float x) {
    const float t = static_cast<float>(static_cast<int>(x));
    const float below = t - 1.0f;
    return t > x ? below : t;
}

[[gnu::always_inline]] inline float expFast(float x) {
    x = std::min(std::max(x, -87.0f), 88.0f);
    // Rounded to the nearest whole number by adding and removing 1.5 × 2^23.
    const float n = (x * 1.44269504088896341f + 12582912.0f) - 12582912.0f;
    const float r = x - n * 0.693359375f + n * 2.12194440e-4f;
    float p = 1.9875691500e-4f;
    p = p * r + 1.3981999507e-3f;
    p = p * r + 8.3334519073e-3f;
    p = p * r + 4.1665795894e-2f;
    p = p * r + 1.6666665459e-1f;
    p = p * r + 5.0000001201e-1f;
    p = p * r * r + r + 1.0f;
    const std::int32_t bits = (static_cast<std::int32_t>(n) + 127) << 23;
    return p * __builtin_bit_cast(float, bits);
}

// ln x for x > 0 to about one unit in the last place, written so that it vectorises: the
// exponent from the bits, ln of the mantissa (taken into [√½, √2)) by a polynomial. Arguments
// are raised to the smallest normal float.
[[gnu::always_inline]] inline float logFast(float x) {
    x = std::max(x, 1.17549435e-38f);
    const std::int32_t bits = __builtin_bit_cast(std::int32_t, x);
    float e = static_cast<float>(((bits >> 23) & 0xFF) - 126);
    // The mantissa in [0.5, 1).
    float m = __builtin_bit_cast(float, (bits & 0x007FFFFF) | 0x3F000000);
    const bool low = m < 0.707106781186547524f;
    e = low ? e - 1.0f : e;
    m = low ? m + m - 1.0f : m - 1.0f;
    const float z = m * m;
    float y = 7.0376836292e-2f;
    y = y * m - 1.1514610310e-1f;
    y = y * m + 1.1676998740e-1f;
    y = y * m - 1.2420140846e-1f;
    y = y * m + 1.4249322787e-1f;
    y = y * m - 1.6668057665e-1f;
    y = y * m + 2.0000714765e-1f;
    y = y * m - 2.4999993993e-1f;
    y = y * m + 3.3333331174e-1f;
    y = y * m * z;
    y = y + e * -2.12194440e-4f;
    y = y - 0.5f * z;
    return m + y + e * 0.693359375f;
}

// x^y for x > 0 (x at or below 0 counts as the smallest normal float).
[[gnu::always_inline]] inline float powFast(float x, float y) {
    return expFast(y * logFast(x));
}

struct Block;
// A block's pixels from RGBA bytes and back to them (rounded as pack does), in the AVX-512, the
// AVX2 or the baseline build: the same float operations in each.
void loadBlockAvx512(Block& p, const std::uint8_t* s, int n);
void storeBlockAvx512(const Block& p, std::uint8_t* d, int n);
void loadBlockAvx2(Block& p, const std::uint8_t* s, int n);
void storeBlockAvx2(const Block& p, std::uint8_t* d, int n);
void loadBlockBase(Block& p, const std::uint8_t* s, int n);
void storeBlockBase(const Block& p, std::uint8_t* d, int n);

struct Block {
    alignas(64) float r[kBlock];
    alignas(64) float g[kBlock];
    alignas(64) float b[kBlock];
    alignas(64) float a[kBlock];

    // Width: the build of the kernel (FloatWidth).
    template <int Width>
    [[gnu::always_inline]] void load(const std::uint8_t* s, int n) {
        Width == 2   ? loadBlockAvx512(*this, s, n)
        : Width == 1 ? loadBlockAvx2(*this, s, n)
                     : loadBlockBase(*this, s, n);
    }
    template <int Width>
    [[gnu::always_inline]] void store(std::uint8_t* d, int n) const {
        Width == 2   ? storeBlockAvx512(*this, d, n)
        : Width == 1 ? storeBlockAvx2(*this, d, n)
                     : storeBlockBase(*this, d, n);
    }
};

// Kernels are compiled for the baseline, for AVX2 and for AVX-512, and the widest the processor
// has is taken, up to the limit of KernelWidth.h. Every build does the same float operations per
// pixel (no fused multiply-add), or the same integer ones, so their results are identical.
bool hasAvx2();
// Whether kernels may take the AVX2 path (on by default; tests compare the paths). Allowing
// lifts the width limit entirely, forbidding sets it to the baseline.
bool wideKernels();
void setWideKernelsAllowed(bool allowed);
// The build the per-pixel float kernels take: 0 baseline, 1 AVX2, 2 AVX-512 (sixteen lanes,
// where the compiler can build it).
int floatWidth();

#define LIRVANE_KERNEL_INLINE [[gnu::always_inline]] inline

// The AVX-512 build of a float kernel. AVX-512 has fused multiply-adds, which the compiler would
// otherwise form from a product and a sum and which round once instead of twice: kept apart, the
// bytes stay those of the AVX2 and baseline builds. Clang has no such switch for a function (it
// fuses within an expression wherever the target allows), so its builds stop at AVX2.
#if defined(__GNUC__) && !defined(__clang__) && (defined(__x86_64__) || defined(__i386__))
#define LIRVANE_FLOAT_AVX512_BUILD 1
#define LIRVANE_FLOAT_AVX512 \
    gnu::target("avx512f,avx512bw,avx512dq,avx512vl"), gnu::optimize("fp-contract=off")
#endif

// body.template operator()<Width>() in the build of the float kernels that `width` names
// (floatWidth()): a kernel that works on Blocks (load<Width>, store<Width>) with its float steps
// inline has each build compile them for its processor, and takes the widest here.
#ifdef LIRVANE_FLOAT_AVX512_BUILD
template <class Body>
[[LIRVANE_FLOAT_AVX512, gnu::flatten]] void atFloatWidthAvx512(Body& body) {
    body.template operator()<2>();
}
#endif

template <class Body>
[[gnu::target("avx2"), gnu::flatten]] void atFloatWidthAvx2(Body& body) {
    body.template operator()<1>();
}

template <class Body>
[[gnu::flatten]] void atFloatWidthBase(Body& body) {
    body.template operator()<0>();
}

template <class Body>
void atFloatWidth(int width, Body&& body) {
#ifdef LIRVANE_FLOAT_AVX512_BUILD
    if (width == 2)
        return atFloatWidthAvx512(body);
#endif
    if (width >= 1)
        return atFloatWidthAvx2(body);
    atFloatWidthBase(body);
}

// A band's buffer for rows made through pending tables (empty when none are).
inline std::vector<std::uint8_t> rowScratch(const TextureRows& rows, const Texture& out) {
    return std::vector<std::uint8_t>(rows.pending() ? out.stride() : 0);
}

// d = f(s) per pixel over one row of `w` pixels (s and d may be the same row).
template <int Width, class F>
LIRVANE_KERNEL_INLINE void mapRow(const std::uint8_t* s, std::uint8_t* d, int w, F& f) {
    Block p;
    for (int x0 = 0; x0 < w; x0 += kBlock) {
        const int n = std::min(kBlock, w - x0);
        p.load<Width>(s + 4 * x0, n);
        for (int i = 0; i < n; ++i) {
            Pixel q{p.r[i], p.g[i], p.b[i], p.a[i]};
            f(q);
            p.r[i] = q.r;
            p.g[i] = q.g;
            p.b[i] = q.b;
            p.a[i] = q.a;
        }
        p.store<Width>(d + 4 * x0, n);
    }
}

template <int Width, class F>
LIRVANE_KERNEL_INLINE void map1Rows(const TextureRows& in, Texture& out, int y0, int y1, F& f) {
    const int w = out.width();
    auto scratch = rowScratch(in, out);
    for (int y = y0; y < y1; ++y)
        mapRow<Width>(in.row(y, scratch.data()), out.row(y), w, f);
}

// f(Pixel&) as a stage a deferred texture applies row by row (Texture::defer): the same
// operations, so the same bytes, as map1 with f.
template <class F>
class PixelRowKernel final : public RowKernel {
  public:
    explicit PixelRowKernel(F f) : f_(std::move(f)) {}
    void apply(const std::uint8_t* s, std::uint8_t* d, int pixels, int width) const override {
        F f = f_;
        atFloatWidth(width, [&]<int Width>() { mapRow<Width>(s, d, pixels, f); });
    }

  private:
    F f_;
};

template <class F>
std::shared_ptr<const RowKernel> rowKernel(F f) {
    return std::make_shared<PixelRowKernel<F>>(std::move(f));
}

// out = f(in) per pixel; f(Pixel&) changes the pixel in place. `in` may have pending tables.
template <class F>
void map1(const Texture& in, Texture& out, F f) {
    const int width = floatWidth();
    const TextureRows rows(in);
    KernelPool::shared().parallelRows(out.height(), out.width(), [&](int y0, int y1) {
        atFloatWidth(width, [&]<int Width>() { map1Rows<Width>(rows, out, y0, y1, f); });
    });
}

template <int Width, class F>
LIRVANE_KERNEL_INLINE void map2Rows(const TextureRows& in0, const TextureRows& in1, Texture& out,
                                    int y0, int y1, F& f) {
    const int w = out.width();
    auto scratch0 = rowScratch(in0, out);
    auto scratch1 = rowScratch(in1, out);
    Block p, o;
    for (int y = y0; y < y1; ++y) {
        const std::uint8_t* s0 = in0.row(y, scratch0.data());
        const std::uint8_t* s1 = in1.row(y, scratch1.data());
        std::uint8_t* d = out.row(y);
        for (int x0 = 0; x0 < w; x0 += kBlock) {
            const int n = std::min(kBlock, w - x0);
            p.load<Width>(s0 + 4 * x0, n);
            o.load<Width>(s1 + 4 * x0, n);
            for (int i = 0; i < n; ++i) {
                Pixel q{p.r[i], p.g[i], p.b[i], p.a[i]};
                const Pixel v{o.r[i], o.g[i], o.b[i], o.a[i]};
                f(q, v);
                p.r[i] = q.r;
                p.g[i] = q.g;
                p.b[i] = q.b;
                p.a[i] = q.a;
            }
            p.store<Width>(d + 4 * x0, n);
        }
    }
}

// out = f(base, overlay) per pixel; f(Pixel& base, const Pixel& overlay) writes into base.
// Both inputs have the output's size; either may have pending tables.
template <class F>
void map2(const Texture& in0, const Texture& in1, Texture& out, F f) {
    const int width = floatWidth();
    const TextureRows rows0(in0);
    const TextureRows rows1(in1);
    KernelPool::shared().parallelRows(out.height(), out.width(), [&](int y0, int y1) {
        atFloatWidth(width, [&]<int Width>() { map2Rows<Width>(rows0, rows1, out, y0, y1, f); });
    });
}

// Fills table c from f(level in 0..1) for c in r, g, b; alpha passes through.
template <class F>
ChannelTables makeTables(F f) {
    ChannelTables t{};
    for (int c = 0; c < 3; ++c) {
        for (int i = 0; i < 256; ++i)
            t[c][i] = pack(f(c, static_cast<float>(i) * kInv255));
    }
    for (int i = 0; i < 256; ++i)
        t[3][i] = static_cast<std::uint8_t>(i);
    return t;
}

// d = mix(a, b, t) per channel of `pixels` pixels, t per pixel: the bytes taken as floats
// 0..255, the mix times 1/255 rounded as pack does. Where t is 0 or 1 the result is a's or
// b's bytes, which runs of such pixels copy.
void mixRow(const std::uint8_t* a, const std::uint8_t* b, const float* t, std::uint8_t* d,
            int pixels);

// out = tables applied to in, channel by channel (both of the same size).
void applyTables(const Texture& in, Texture& out, const ChannelTables& tables);
// The same into a buffer of in's size (4 × width × height bytes, rows without padding).
void applyTables(const Texture& in, std::uint8_t* out, const ChannelTables& tables);
// A deferred texture's steps applied to its (resolved) source, into a buffer of its size.
void applyPending(const Texture& deferred, std::uint8_t* out);

// One separable pass: out(x) = sum of weight * in(x + offset) along one axis, each offset in
// texels sampled bilinearly with clamp to edge (the taps of a GPU blur shader). Bilinear
// reads fold into weights on whole texels, which are applied in fixed point (1/2^15), so a
// result may differ by one level from the exact sum where that lies very near a half.
struct Tap {
    float offset;
    float weight;
};
void convolve(const Texture& in, Texture& out, const Tap* taps, int tapCount, bool vertical);
// Two such passes, the first along y when `firstVertical` (else along x), the second along the
// other axis: the same bytes as the two passes through an 8-bit texture, in one sweep.
void convolveSeparable(const Texture& in, Texture& out, const Tap* firstTaps, int firstCount,
                       const Tap* secondTaps, int secondCount, bool firstVertical);
// The taps along x, then along y, `passes` times over: the bytes of the passes one by one
// through 8-bit textures, in one sweep for up to sixteen passes. `early`, when given, takes the
// bytes after the first `earlyPasses` of them on the way (1 ≤ earlyPasses < passes).
void convolveSeparableRepeated(const Texture& in, Texture& out, const Tap* taps, int tapCount,
                               int passes, Texture* early = nullptr, int earlyPasses = 0);
// The same over the alpha of `in` alone, into the alpha of `out` (its colour stays): the bytes
// convolveSeparableRepeated gives there, for about a third of its work on large pictures.
void convolveSeparableRepeatedAlpha(const Texture& in, Texture& out, const Tap* taps, int tapCount,
                                    int passes);

// Bilinear sample at texture coordinates (u, v) in 0..1, clamp to edge, texel centres at
// (i + 0.5) / size. Result in 0..1.
Pixel sampleBilinear(const Texture& t, float u, float v);

}  // namespace gpu::kernel

namespace gpu::kernel {

// The luminosity helpers of the colour blend: lum weights 0.3, 0.59, 0.11.
[[gnu::always_inline]] inline float lum(const Pixel& c) {
    return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
}

[[gnu::always_inline]] inline void clipColor(Pixel& c) {
    const float l = lum(c);
    const float n = std::min(std::min(c.r, c.g), c.b);
    const float x = std::max(std::max(c.r, c.g), c.b);
    // A grey colour (l equal to n or x) needs no correction and would divide by zero.
    // Both corrections are computed and selected, so that the loop stays branch-free.
    const float dn = l - n;
    const float q1 = l / std::max(dn, 1e-30f);
    const float k1 = ((n < 0.0f) & (dn > 0.0f)) ? q1 : 1.0f;
    c.r = l + (c.r - l) * k1;
    c.g = l + (c.g - l) * k1;
    c.b = l + (c.b - l) * k1;
    const float dx = x - l;
    const float q2 = (1.0f - l) / std::max(dx, 1e-30f);
    const float k2 = ((x > 1.0f) & (dx > 0.0f)) ? q2 : 1.0f;
    c.r = l + (c.r - l) * k2;
    c.g = l + (c.g - l) * k2;
    c.b = l + (c.b - l) * k2;
}

[[gnu::always_inline]] inline void setLum(Pixel& c, float l) {
    const float d = l - lum(c);
    c.r += d;
    c.g += d;
    c.b += d;
    clipColor(c);
}

}  // namespace gpu::kernel

namespace gpu::kernel {

// out(x, y) = sum of weight * in at (x + dx, y + dy) texels, each sampled bilinearly with
// clamp to edge; in fixed point like convolve.
struct Tap2 {
    float dx;
    float dy;
    float weight;
};
void convolve2D(const Texture& in, Texture& out, const Tap2* taps, int tapCount);

}  // namespace gpu::kernel

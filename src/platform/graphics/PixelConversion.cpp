#include "platform/graphics/PixelConversion.h"

#include <algorithm>
#include <cstring>

#include "platform/graphics/CpuFeatures.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define LIRVANE_X86 1
#endif

namespace graphics::PixelConversion {

namespace {

// (c·a + 127) / 255 without a division: exact for every c and a in 0..255.
inline std::uint8_t scaled(unsigned c, unsigned a) {
    const unsigned t = c * a + 128;
    return static_cast<std::uint8_t>((t + (t >> 8)) >> 8);
}

bool premultiplyScalar(const std::uint8_t* s, std::uint8_t* d, std::size_t n, bool swap) {
    unsigned all = 255;
    for (std::size_t i = 0; i < n; ++i, s += 4, d += 4) {
        const unsigned a = s[3];
        all &= a;
        const std::uint8_t r = scaled(s[0], a), g = scaled(s[1], a), b = scaled(s[2], a);
        d[0] = swap ? b : r;
        d[1] = g;
        d[2] = swap ? r : b;
        d[3] = static_cast<std::uint8_t>(a);
    }
    return all == 255;
}

void unpremultiplyScalar(const std::uint8_t* s, std::uint8_t* d, std::size_t n, bool swap) {
    for (std::size_t i = 0; i < n; ++i, s += 4, d += 4) {
        const unsigned a = s[3];
        if (a == 0) {
            d[0] = d[1] = d[2] = d[3] = 0;
            continue;
        }
        auto un = [a](unsigned c) {
            return static_cast<std::uint8_t>(std::min(255u, (c * 255 + a / 2) / a));
        };
        const std::uint8_t c0 = un(s[0]), c1 = un(s[1]), c2 = un(s[2]);
        d[0] = swap ? c2 : c0;
        d[1] = c1;
        d[2] = swap ? c0 : c2;
        d[3] = static_cast<std::uint8_t>(a);
    }
}

#ifdef LIRVANE_X86

[[gnu::target("avx2")]] inline __m256i swapMask() {
    return _mm256_setr_epi8(2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15, 2, 1, 0, 3, 6, 5,
                            4, 7, 10, 9, 8, 11, 14, 13, 12, 15);
}

// (x·a + 128 + ((x·a + 128) >> 8)) >> 8 as one high multiply by 257: the same rounding as
// scaled() for every pair.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i scaleAvx2(__m256i x, __m256i a) {
    const __m256i t = _mm256_add_epi16(_mm256_mullo_epi16(x, a), _mm256_set1_epi16(128));
    return _mm256_mulhi_epu16(t, _mm256_set1_epi16(257));
}

// Eight pixels at a time; opaque runs are only copied (or swizzled). Returns the pixels done.
[[gnu::target("avx2")]] std::size_t premultiplyAvx2(const std::uint8_t* s, std::uint8_t* d,
                                                    std::size_t n, bool swap, bool& opaque) {
    const __m256i alphaBits = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    const __m256i zero = _mm256_setzero_si256();
    // Each pixel's alpha widened into its three colour lanes (the alpha lane left 0, then
    // made 255 so that alpha keeps itself), for the low and the high two pixels of a lane.
    constexpr char Z = char(0x80);
    const __m256i alphaLo = _mm256_setr_epi8(3, Z, 3, Z, 3, Z, Z, Z, 7, Z, 7, Z, 7, Z, Z, Z, 3, Z,
                                             3, Z, 3, Z, Z, Z, 7, Z, 7, Z, 7, Z, Z, Z);
    const __m256i alphaHi = _mm256_setr_epi8(11, Z, 11, Z, 11, Z, Z, Z, 15, Z, 15, Z, 15, Z, Z, Z,
                                             11, Z, 11, Z, 11, Z, Z, Z, 15, Z, 15, Z, 15, Z, Z, Z);
    const __m256i keepAlpha = _mm256_set1_epi64x(0x00FF000000000000LL);
    const __m256i order = swapMask();
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + 4 * i));
        if (!_mm256_testc_si256(v, alphaBits)) {
            opaque = false;
            const __m256i lo = _mm256_unpacklo_epi8(v, zero);
            const __m256i hi = _mm256_unpackhi_epi8(v, zero);
            const __m256i alo = _mm256_or_si256(_mm256_shuffle_epi8(v, alphaLo), keepAlpha);
            const __m256i ahi = _mm256_or_si256(_mm256_shuffle_epi8(v, alphaHi), keepAlpha);
            v = _mm256_packus_epi16(scaleAvx2(lo, alo), scaleAvx2(hi, ahi));
        }
        if (swap)
            v = _mm256_shuffle_epi8(v, order);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + 4 * i), v);
    }
    return i;
}

// The division by alpha in single precision: c·255 + a/2 is below 2^16, so the quotient is
// within 2^-15 of the exact one, and the small bias keeps exact quotients from falling one
// short while no other reaches the next whole number (a fraction is at most 254/255).
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i straightAvx2(__m256i v, int shift,
                                                                        __m256i half,
                                                                        __m256 inverse) {
    const __m256i c255 = _mm256_set1_epi32(255);
    const __m256i c = _mm256_and_si256(_mm256_srli_epi32(v, shift), _mm256_set1_epi32(0xFF));
    const __m256i num = _mm256_add_epi32(_mm256_mullo_epi32(c, c255), half);
    const __m256 q = _mm256_add_ps(_mm256_mul_ps(_mm256_cvtepi32_ps(num), inverse),
                                   _mm256_set1_ps(1.0f / 1024.0f));
    return _mm256_min_epi32(_mm256_cvttps_epi32(q), c255);
}

[[gnu::target("avx2")]] std::size_t unpremultiplyAvx2(const std::uint8_t* s, std::uint8_t* d,
                                                      std::size_t n, bool swap) {
    const __m256 one = _mm256_set1_ps(1.0f);
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + 4 * i));
        const __m256i a = _mm256_srli_epi32(v, 24);
        const __m256 inverse = _mm256_div_ps(one, _mm256_cvtepi32_ps(a));
        const __m256i half = _mm256_srli_epi32(a, 1);
        const __m256i c0 = straightAvx2(v, 0, half, inverse);
        const __m256i c1 = straightAvx2(v, 8, half, inverse);
        const __m256i c2 = straightAvx2(v, 16, half, inverse);
        const __m256i first = swap ? c2 : c0;
        const __m256i third = swap ? c0 : c2;
        __m256i out = _mm256_or_si256(
            _mm256_or_si256(first, _mm256_slli_epi32(c1, 8)),
            _mm256_or_si256(_mm256_slli_epi32(third, 16), _mm256_slli_epi32(a, 24)));
        // Alpha 0 divided by infinity: the whole pixel is 0.
        out = _mm256_andnot_si256(_mm256_cmpeq_epi32(a, _mm256_setzero_si256()), out);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + 4 * i), out);
    }
    return i;
}

#endif

}  // namespace

bool premultiply(const std::uint8_t* rgba, std::uint8_t* out, std::size_t pixels,
                 bool swapRedBlue) {
    std::size_t done = 0;
    bool opaque = true;
#ifdef LIRVANE_X86
    if (CpuFeatures::hasAvx2())
        done = premultiplyAvx2(rgba, out, pixels, swapRedBlue, opaque);
#endif
    return premultiplyScalar(rgba + 4 * done, out + 4 * done, pixels - done, swapRedBlue) && opaque;
}

void unpremultiply(const std::uint8_t* premultiplied, std::uint8_t* rgba, std::size_t pixels,
                   bool swapRedBlue) {
    std::size_t done = 0;
#ifdef LIRVANE_X86
    if (CpuFeatures::hasAvx2())
        done = unpremultiplyAvx2(premultiplied, rgba, pixels, swapRedBlue);
#endif
    unpremultiplyScalar(premultiplied + 4 * done, rgba + 4 * done, pixels - done, swapRedBlue);
}

bool isOpaque(const std::uint8_t* rgba, std::size_t pixels) {
    // Whole pixels ANDed together a run at a time (which vectorises into wide ANDs); the alpha
    // byte of the result is 255 only when every alpha was.
    constexpr std::size_t kRun = 256;
    std::size_t i = 0;
    for (; i + kRun <= pixels; i += kRun) {
        std::uint32_t all = 0xFFFFFFFFu;
        for (std::size_t k = 0; k < kRun; ++k) {
            std::uint32_t pixel;
            std::memcpy(&pixel, rgba + 4 * (i + k), 4);
            all &= pixel;
        }
        std::uint8_t bytes[4];
        std::memcpy(bytes, &all, 4);
        if (bytes[3] != 255)
            return false;
    }
    for (; i < pixels; ++i) {
        if (rgba[4 * i + 3] != 255)
            return false;
    }
    return true;
}

}  // namespace graphics::PixelConversion

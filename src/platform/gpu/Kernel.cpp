#include "platform/gpu/Kernel.h"

#include <atomic>
#include <cstring>

#include "platform/gpu/KernelWidth.h"
#include "platform/gpu/TableLookup.h"
#include "platform/graphics/CpuFeatures.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define LIRVANE_X86 1
#endif

namespace gpu::kernel {

bool hasAvx2() {
    return graphics::CpuFeatures::hasAvx2();
}

namespace {
std::atomic<KernelWidth> widthLimit{KernelWidth::Avx512};
}  // namespace

void setKernelWidthLimit(KernelWidth limit) {
    widthLimit = limit;
}
KernelWidth kernelWidthLimit() {
    return widthLimit.load(std::memory_order_relaxed);
}

bool wideKernels() {
    return hasAvx2() && kernelWidthLimit() >= KernelWidth::Avx2;
}
void setWideKernelsAllowed(bool allowed) {
    setKernelWidthLimit(allowed ? KernelWidth::Avx512 : KernelWidth::Baseline);
}

int floatWidth() {
    if (!wideKernels())
        return 0;
#ifdef LIRVANE_FLOAT_AVX512_BUILD
    if (kernelWidthLimit() >= KernelWidth::Avx512 && graphics::CpuFeatures::hasAvx512())
        return 2;
#endif
    return 1;
}

ChannelTables composeTables(const ChannelTables& first, const ChannelTables& then) {
    ChannelTables t;
    for (std::size_t c = 0; c < 4; ++c) {
        for (std::size_t i = 0; i < 256; ++i)
            t[c][i] = then[c][first[c][i]];
    }
    return t;
}

namespace {

// What is left of a block after the vector steps.
void loadRest(Block& p, const std::uint8_t* s, int i, int n) {
    for (; i < n; ++i) {
        p.r[i] = static_cast<float>(s[4 * i]) * kInv255;
        p.g[i] = static_cast<float>(s[4 * i + 1]) * kInv255;
        p.b[i] = static_cast<float>(s[4 * i + 2]) * kInv255;
        p.a[i] = static_cast<float>(s[4 * i + 3]) * kInv255;
    }
}

void storeRest(const Block& p, std::uint8_t* d, int i, int n) {
    for (; i < n; ++i) {
        d[4 * i] = pack(p.r[i]);
        d[4 * i + 1] = pack(p.g[i]);
        d[4 * i + 2] = pack(p.b[i]);
        d[4 * i + 3] = pack(p.a[i]);
    }
}

}  // namespace

#ifdef LIRVANE_X86

// Each channel's bytes come out of the 32-bit pixels by a shift and a mask and go back the
// same way; the float operations are those of the scalar unpack and pack. max(v, 0) gives 0
// for NaN, as pack does.

namespace {

// One channel of eight pixels as floats 0..255.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256 channelAvx2(__m256i v, int shift) {
    return _mm256_cvtepi32_ps(
        _mm256_and_si256(_mm256_srli_epi32(v, shift), _mm256_set1_epi32(0xFF)));
}

// pack of eight values, shifted to a channel's place.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i packAvx2(__m256 x, int shift) {
    __m256 v = _mm256_add_ps(_mm256_mul_ps(x, _mm256_set1_ps(255.0f)), _mm256_set1_ps(0.5f));
    v = _mm256_min_ps(_mm256_max_ps(v, _mm256_setzero_ps()), _mm256_set1_ps(255.0f));
    return _mm256_slli_epi32(_mm256_cvttps_epi32(v), shift);
}

// Eight pixels a step from pixel `i`, then the rest one at a time (also the tail of the wider
// builds).
[[gnu::target("avx2")]] void loadAvx2From(Block& p, const std::uint8_t* s, int i, int n) {
    const __m256 scale = _mm256_set1_ps(kInv255);
    float* planes[4] = {p.r, p.g, p.b, p.a};
    for (; i + 8 <= n; i += 8) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + 4 * i));
        for (int c = 0; c < 4; ++c)
            _mm256_store_ps(planes[c] + i, _mm256_mul_ps(channelAvx2(v, 8 * c), scale));
    }
    loadRest(p, s, i, n);
}

[[gnu::target("avx2")]] void storeAvx2From(const Block& p, std::uint8_t* d, int i, int n) {
    const float* planes[4] = {p.r, p.g, p.b, p.a};
    for (; i + 8 <= n; i += 8) {
        __m256i v = _mm256_setzero_si256();
        for (int c = 0; c < 4; ++c)
            v = _mm256_or_si256(v, packAvx2(_mm256_load_ps(planes[c] + i), 8 * c));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + 4 * i), v);
    }
    storeRest(p, d, i, n);
}

}  // namespace

[[gnu::target("avx2")]] void loadBlockAvx2(Block& p, const std::uint8_t* s, int n) {
    loadAvx2From(p, s, 0, n);
}

[[gnu::target("avx2")]] void storeBlockAvx2(const Block& p, std::uint8_t* d, int n) {
    storeAvx2From(p, d, 0, n);
}

#ifdef LIRVANE_FLOAT_AVX512_BUILD

namespace {

// The masked forms under a full mask: the plain ones pass an undefined vector through, which
// GCC 12 takes for an uninitialised read.
constexpr __mmask16 kAllLanes = 0xFFFF;

[[LIRVANE_FLOAT_AVX512, gnu::always_inline]] inline __m512 channelAvx512(__m512i v, int shift) {
    const __m512i level = _mm512_and_si512(_mm512_maskz_srli_epi32(kAllLanes, v, unsigned(shift)),
                                           _mm512_set1_epi32(0xFF));
    return _mm512_maskz_cvtepi32_ps(kAllLanes, level);
}

[[LIRVANE_FLOAT_AVX512, gnu::always_inline]] inline __m512i packAvx512(__m512 x, int shift) {
    __m512 v = _mm512_add_ps(_mm512_mul_ps(x, _mm512_set1_ps(255.0f)), _mm512_set1_ps(0.5f));
    v = _mm512_maskz_max_ps(kAllLanes, v, _mm512_setzero_ps());
    v = _mm512_maskz_min_ps(kAllLanes, v, _mm512_set1_ps(255.0f));
    return _mm512_maskz_slli_epi32(kAllLanes, _mm512_maskz_cvttps_epi32(kAllLanes, v),
                                   unsigned(shift));
}

}  // namespace

// Sixteen pixels a step, then eight, then one at a time.
[[LIRVANE_FLOAT_AVX512]] void loadBlockAvx512(Block& p, const std::uint8_t* s, int n) {
    const __m512 scale = _mm512_set1_ps(kInv255);
    float* planes[4] = {p.r, p.g, p.b, p.a};
    int i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m512i v = _mm512_loadu_si512(s + 4 * i);
        for (int c = 0; c < 4; ++c)
            _mm512_store_ps(planes[c] + i, _mm512_mul_ps(channelAvx512(v, 8 * c), scale));
    }
    loadAvx2From(p, s, i, n);
}

[[LIRVANE_FLOAT_AVX512]] void storeBlockAvx512(const Block& p, std::uint8_t* d, int n) {
    const float* planes[4] = {p.r, p.g, p.b, p.a};
    int i = 0;
    for (; i + 16 <= n; i += 16) {
        __m512i v = _mm512_setzero_si512();
        for (int c = 0; c < 4; ++c)
            v = _mm512_or_si512(v, packAvx512(_mm512_load_ps(planes[c] + i), 8 * c));
        _mm512_storeu_si512(d + 4 * i, v);
    }
    storeAvx2From(p, d, i, n);
}

#else

void loadBlockAvx512(Block& p, const std::uint8_t* s, int n) {
    loadBlockAvx2(p, s, n);
}
void storeBlockAvx512(const Block& p, std::uint8_t* d, int n) {
    storeBlockAvx2(p, d, n);
}

#endif

void loadBlockBase(Block& p, const std::uint8_t* s, int n) {
    const __m128i low = _mm_set1_epi32(0xFF);
    const __m128 scale = _mm_set1_ps(kInv255);
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 4 * i));
        const __m128i r = _mm_and_si128(v, low);
        const __m128i g = _mm_and_si128(_mm_srli_epi32(v, 8), low);
        const __m128i b = _mm_and_si128(_mm_srli_epi32(v, 16), low);
        const __m128i a = _mm_srli_epi32(v, 24);
        _mm_store_ps(p.r + i, _mm_mul_ps(_mm_cvtepi32_ps(r), scale));
        _mm_store_ps(p.g + i, _mm_mul_ps(_mm_cvtepi32_ps(g), scale));
        _mm_store_ps(p.b + i, _mm_mul_ps(_mm_cvtepi32_ps(b), scale));
        _mm_store_ps(p.a + i, _mm_mul_ps(_mm_cvtepi32_ps(a), scale));
    }
    loadRest(p, s, i, n);
}

namespace {
__m128i packSse2(const float* x) {
    __m128 v = _mm_add_ps(_mm_mul_ps(_mm_load_ps(x), _mm_set1_ps(255.0f)), _mm_set1_ps(0.5f));
    v = _mm_min_ps(_mm_max_ps(v, _mm_setzero_ps()), _mm_set1_ps(255.0f));
    return _mm_cvttps_epi32(v);
}
}  // namespace

void storeBlockBase(const Block& p, std::uint8_t* d, int n) {
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        __m128i v = packSse2(p.r + i);
        v = _mm_or_si128(v, _mm_slli_epi32(packSse2(p.g + i), 8));
        v = _mm_or_si128(v, _mm_slli_epi32(packSse2(p.b + i), 16));
        v = _mm_or_si128(v, _mm_slli_epi32(packSse2(p.a + i), 24));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 4 * i), v);
    }
    storeRest(p, d, i, n);
}

#else

void loadBlockAvx512(Block& p, const std::uint8_t* s, int n) {
    loadRest(p, s, 0, n);
}
void storeBlockAvx512(const Block& p, std::uint8_t* d, int n) {
    storeRest(p, d, 0, n);
}
void loadBlockAvx2(Block& p, const std::uint8_t* s, int n) {
    loadRest(p, s, 0, n);
}
void storeBlockAvx2(const Block& p, std::uint8_t* d, int n) {
    storeRest(p, d, 0, n);
}
void loadBlockBase(Block& p, const std::uint8_t* s, int n) {
    loadRest(p, s, 0, n);
}
void storeBlockBase(const Block& p, std::uint8_t* d, int n) {
    storeRest(p, d, 0, n);
}

#endif

namespace {

void mixPixels(const std::uint8_t* a, const std::uint8_t* b, const float* t, std::uint8_t* d,
               int from, int to) {
    for (int k = 4 * from; k < 4 * to; ++k)
        d[k] = pack(mix(float(a[k]), float(b[k]), t[k / 4]) * kInv255);
}

void mixRowBase(const std::uint8_t* a, const std::uint8_t* b, const float* t, std::uint8_t* d,
                int pixels) {
    int i = 0;
    while (i < pixels) {
        // The run of pixels whose t is the same kind: 0, 1 or between.
        const auto kind = [&](int x) { return t[x] == 0.0f ? 0 : t[x] == 1.0f ? 1 : 2; };
        const int k = kind(i);
        int end = i + 1;
        while (end < pixels && kind(end) == k)
            ++end;
        if (k == 2)
            mixPixels(a, b, t, d, i, end);
        else
            std::memcpy(d + 4 * i, (k == 0 ? a : b) + 4 * i, std::size_t(end - i) * 4);
        i = end;
    }
}

#ifdef LIRVANE_X86

// Eight pixels a step: copied from a or b when their t are all 0 or all 1.
[[gnu::target("avx2")]] void mixRowAvx2(const std::uint8_t* a, const std::uint8_t* b,
                                        const float* t, std::uint8_t* d, int pixels) {
    const __m256 zero = _mm256_setzero_ps();
    const __m256 one = _mm256_set1_ps(1.0f);
    const __m256 scale = _mm256_set1_ps(kInv255);
    int i = 0;
    for (; i + 8 <= pixels; i += 8) {
        const __m256 w = _mm256_loadu_ps(t + i);
        const __m256i va = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + 4 * i));
        const __m256i vb = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + 4 * i));
        __m256i out;
        if (_mm256_movemask_ps(_mm256_cmp_ps(w, zero, _CMP_EQ_OQ)) == 0xFF) {
            out = va;
        } else if (_mm256_movemask_ps(_mm256_cmp_ps(w, one, _CMP_EQ_OQ)) == 0xFF) {
            out = vb;
        } else {
            out = _mm256_setzero_si256();
            for (int shift = 0; shift < 32; shift += 8) {
                const __m256 x = channelAvx2(va, shift);
                const __m256 y = channelAvx2(vb, shift);
                const __m256 m = _mm256_add_ps(x, _mm256_mul_ps(_mm256_sub_ps(y, x), w));
                out = _mm256_or_si256(out, packAvx2(_mm256_mul_ps(m, scale), shift));
            }
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + 4 * i), out);
    }
    mixRowBase(a + 4 * i, b + 4 * i, t + i, d + 4 * i, pixels - i);
}

#endif

}  // namespace

void mixRow(const std::uint8_t* a, const std::uint8_t* b, const float* t, std::uint8_t* d,
            int pixels) {
#ifdef LIRVANE_X86
    if (wideKernels())
        return mixRowAvx2(a, b, t, d, pixels);
#endif
    mixRowBase(a, b, t, d, pixels);
}

void applyTables(const Texture& in, Texture& out, const ChannelTables& tables) {
    applyTables(in, out.data(), tables);
}

void applyTables(const Texture& in, std::uint8_t* out, const ChannelTables& tables) {
    const TableLookup lookup(tables);
    const int w = in.width();
    // Bound by memory even on the wide path: worth a second thread from about 256 × 256.
    // Rows have no padding: a band is one run of pixels.
    KernelPool::shared().parallelRows(in.height(), w / 4, [&](int y0, int y1) {
        lookup.apply(in.row(y0), out + in.stride() * std::size_t(y0), w * (y1 - y0));
    });
}

void applyPending(const Texture& deferred, std::uint8_t* out) {
    const auto& steps = deferred.deferredSteps();
    if (steps.size() == 1 && !steps[0].kernel) {
        applyTables(*deferred.deferredSource(), out, steps[0].tables);
        return;
    }
    const TextureRows rows(deferred, TextureRows::Resolving{});
    const int w = deferred.width();
    long cost = 0;
    for (const auto& step : steps)
        cost += step.kernel ? w : w / 4;
    // Each row goes through every step while it is in cache, made where it belongs.
    KernelPool::shared().parallelRows(deferred.height(), cost, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            std::uint8_t* d = out + deferred.stride() * std::size_t(y);
            const std::uint8_t* made = rows.row(y, d);
            if (made != d)
                std::memcpy(d, made, deferred.stride());
        }
    });
}

Pixel sampleBilinear(const Texture& t, float u, float v) {
    float x = u * static_cast<float>(t.width()) - 0.5f;
    float y = v * static_cast<float>(t.height()) - 0.5f;
    // Far outside (or NaN) reads the edge, and keeps the conversions below defined.
    if (!(x >= -1.0f))
        x = -1.0f;
    if (!(y >= -1.0f))
        y = -1.0f;
    x = std::min(x, static_cast<float>(t.width()));
    y = std::min(y, static_cast<float>(t.height()));
    const float fx0 = std::floor(x);
    const float fy0 = std::floor(y);
    const float fx = x - fx0;
    const float fy = y - fy0;
    const int x0 = std::clamp(static_cast<int>(fx0), 0, t.width() - 1);
    const int x1 = std::clamp(static_cast<int>(fx0) + 1, 0, t.width() - 1);
    const int y0 = std::clamp(static_cast<int>(fy0), 0, t.height() - 1);
    const int y1 = std::clamp(static_cast<int>(fy0) + 1, 0, t.height() - 1);
    const std::uint8_t* p00 = t.pixel(x0, y0);
    const std::uint8_t* p10 = t.pixel(x1, y0);
    const std::uint8_t* p01 = t.pixel(x0, y1);
    const std::uint8_t* p11 = t.pixel(x1, y1);
    float c[4];
    for (int k = 0; k < 4; ++k) {
        float top = p00[k] + (p10[k] - p00[k]) * fx;
        float bottom = p01[k] + (p11[k] - p01[k]) * fx;
        c[k] = (top + (bottom - top) * fy) * kInv255;
    }
    return {c[0], c[1], c[2], c[3]};
}

}  // namespace gpu::kernel

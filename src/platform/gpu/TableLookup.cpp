#include "platform/gpu/TableLookup.h"

#include <cstring>

#include "platform/gpu/KernelWidth.h"
#include "platform/graphics/CpuFeatures.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define LIRVANE_X86 1
#endif

namespace gpu::kernel {

namespace {

bool isIdentity(const std::array<std::uint8_t, 256>& table) {
    for (std::size_t i = 0; i < 256; ++i) {
        if (table[i] != i)
            return false;
    }
    return true;
}

void applyBase(const std::uint8_t* s, std::uint8_t* d, int pixels, const ChannelTables& t) {
    const auto& tr = t[0];
    const auto& tg = t[1];
    const auto& tb = t[2];
    const auto& ta = t[3];
    for (int x = 0; x < pixels; ++x, s += 4, d += 4) {
        const std::uint8_t r = tr[s[0]], g = tg[s[1]], b = tb[s[2]], a = ta[s[3]];
        d[0] = r;
        d[1] = g;
        d[2] = b;
        d[3] = a;
    }
}

#ifdef LIRVANE_X86

#define LIRVANE_VBMI "avx512f,avx512bw,avx512vbmi"

// A channel's 256 entries sit in four registers: a byte permute over two of them looks up the
// levels below 128 and another those above, and the top bit of the level picks between them.
[[gnu::target(LIRVANE_VBMI), gnu::always_inline]] inline __m512i lookUpVbmi(
    __m512i v, const __m512i* quarter) {
    const __m512i low = _mm512_permutex2var_epi8(quarter[0], v, quarter[1]);
    const __m512i high = _mm512_permutex2var_epi8(quarter[2], v, quarter[3]);
    return _mm512_mask_blend_epi8(_mm512_movepi8_mask(v), low, high);
}

// Sixteen pixels: each channel's byte positions take its own table's result. A colour-only
// shape keeps the alpha bytes of the input; one colour table serves all three.
template <int Tables, bool KeepAlpha>
[[gnu::target(LIRVANE_VBMI), gnu::always_inline]] inline __m512i convertVbmi(
    __m512i v, const __m512i (*quarter)[4]) {
    const __mmask64 green = 0x2222222222222222ull;
    const __mmask64 blue = 0x4444444444444444ull;
    const __mmask64 alpha = 0x8888888888888888ull;
    __m512i r = lookUpVbmi(v, quarter[0]);
    if constexpr (Tables > 1) {
        r = _mm512_mask_blend_epi8(green, r, lookUpVbmi(v, quarter[1]));
        r = _mm512_mask_blend_epi8(blue, r, lookUpVbmi(v, quarter[2]));
    }
    if constexpr (Tables > 3)
        r = _mm512_mask_blend_epi8(alpha, r, lookUpVbmi(v, quarter[3]));
    if constexpr (KeepAlpha)
        r = _mm512_mask_blend_epi8(alpha, r, v);
    return r;
}

template <int Tables, bool KeepAlpha>
[[gnu::target(LIRVANE_VBMI)]] void applyVbmi(const std::uint8_t* s, std::uint8_t* d, int pixels,
                                             const ChannelTables& t) {
    __m512i quarter[Tables][4];
    for (int c = 0; c < Tables; ++c) {
        for (int q = 0; q < 4; ++q)
            quarter[c][q] = _mm512_loadu_si512(t[std::size_t(c)].data() + 64 * q);
    }
    const int n = pixels * 4;
    int k = 0;
    for (; k + 64 <= n; k += 64) {
        const __m512i v = _mm512_loadu_si512(s + k);
        _mm512_storeu_si512(d + k, convertVbmi<Tables, KeepAlpha>(v, quarter));
    }
    // The last few pixels under a mask, so that nothing past the row is touched.
    if (k < n) {
        const __mmask64 rest = (~0ull) >> (64 - (n - k));
        const __m512i v = _mm512_maskz_loadu_epi8(rest, s + k);
        _mm512_mask_storeu_epi8(d + k, rest, convertVbmi<Tables, KeepAlpha>(v, quarter));
    }
}

// AVX2 has no byte permute across more than sixteen entries, so a table is looked up as its
// sixteen rows of sixteen, each shuffled by the level's low nibble; a shuffle gives 0 where the
// index byte has its top bit set, which picks the rows without blends. Within each half of the
// table (levels below 128 and from 128) the rows are stored as steps: row 0 as it is, row k as
// row k XOR row k - 1 (steppedTables). With x = the level's bits 0-6, the index x - 16k has its
// top bit clear exactly for the rows k at or below the level's row in the half (x's bits 4-6),
// so the XOR of the shuffled steps 0..k is that row's entry; the level's top bit then picks the
// half. Sixteen shuffles, fifteen XORs and one blend for 32 bytes: fewer instructions than a
// tree of blends, and XORs run on every vector port.
//
// The channels' lookups run side by side in one loop over the rows, which stays a loop: fully
// unrolled, the compiler turns the chain of indices into sixteen constants and spills them.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i rowAvx2(const std::uint8_t* table,
                                                                   int k) {
    return _mm256_broadcastsi128_si256(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(table + 16 * k)));
}

template <int N>
[[gnu::target("avx2"), gnu::always_inline]] inline void lookUpAvx2(
    __m256i* v, const std::uint8_t* const* steps) {
    __m256i index[N], low[N], high[N];
    for (int c = 0; c < N; ++c) {
        index[c] = _mm256_and_si256(v[c], _mm256_set1_epi8(0x7F));
        low[c] = _mm256_shuffle_epi8(rowAvx2(steps[c], 0), index[c]);
        high[c] = _mm256_shuffle_epi8(rowAvx2(steps[c], 8), index[c]);
    }
#pragma GCC unroll 1
    for (int k = 1; k < 8; ++k) {
        for (int c = 0; c < N; ++c) {
            index[c] = _mm256_sub_epi8(index[c], _mm256_set1_epi8(0x10));
            low[c] = _mm256_xor_si256(low[c], _mm256_shuffle_epi8(rowAvx2(steps[c], k), index[c]));
            high[c] =
                _mm256_xor_si256(high[c], _mm256_shuffle_epi8(rowAvx2(steps[c], 8 + k), index[c]));
        }
    }
    for (int c = 0; c < N; ++c)
        v[c] = _mm256_blendv_epi8(low[c], high[c], v[c]);
}

// Thirty-two pixels at a time, taken apart into a register per channel so that each lookup
// serves 32 bytes of one table: within each 128-bit lane a shuffle groups the four pixels'
// bytes by channel, and two rounds of unpacking gather each channel's bytes from the four
// registers. Putting them back is the same steps in reverse (the grouping shuffle is its own
// inverse). Pixel order inside a register changes on the way, and changes back.
template <int Tables, bool KeepAlpha>
[[gnu::target("avx2")]] void applyAvx2(const std::uint8_t* s, std::uint8_t* d, int pixels,
                                       const ChannelTables& steps, const ChannelTables& t) {
    const __m256i group = _mm256_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 0,
                                           4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15);
    const std::uint8_t* const tables[4] = {steps[0].data(), steps[Tables > 1 ? 1 : 0].data(),
                                           steps[Tables > 1 ? 2 : 0].data(), steps[3].data()};
    int x = 0;
    for (; x + 32 <= pixels; x += 32) {
        const auto* in = reinterpret_cast<const __m256i*>(s + 4 * x);
        const __m256i a0 = _mm256_shuffle_epi8(_mm256_loadu_si256(in), group);
        const __m256i a1 = _mm256_shuffle_epi8(_mm256_loadu_si256(in + 1), group);
        const __m256i a2 = _mm256_shuffle_epi8(_mm256_loadu_si256(in + 2), group);
        const __m256i a3 = _mm256_shuffle_epi8(_mm256_loadu_si256(in + 3), group);
        const __m256i rg01 = _mm256_unpacklo_epi32(a0, a1);
        const __m256i ba01 = _mm256_unpackhi_epi32(a0, a1);
        const __m256i rg23 = _mm256_unpacklo_epi32(a2, a3);
        const __m256i ba23 = _mm256_unpackhi_epi32(a2, a3);
        __m256i v[4] = {_mm256_unpacklo_epi64(rg01, rg23), _mm256_unpackhi_epi64(rg01, rg23),
                        _mm256_unpacklo_epi64(ba01, ba23), _mm256_unpackhi_epi64(ba01, ba23)};
        lookUpAvx2<KeepAlpha ? 3 : 4>(v, tables);
        const __m256i rg0 = _mm256_unpacklo_epi32(v[0], v[1]);
        const __m256i rg1 = _mm256_unpackhi_epi32(v[0], v[1]);
        const __m256i ba0 = _mm256_unpacklo_epi32(v[2], v[3]);
        const __m256i ba1 = _mm256_unpackhi_epi32(v[2], v[3]);
        auto* out = reinterpret_cast<__m256i*>(d + 4 * x);
        _mm256_storeu_si256(out, _mm256_shuffle_epi8(_mm256_unpacklo_epi64(rg0, ba0), group));
        _mm256_storeu_si256(out + 1, _mm256_shuffle_epi8(_mm256_unpackhi_epi64(rg0, ba0), group));
        _mm256_storeu_si256(out + 2, _mm256_shuffle_epi8(_mm256_unpacklo_epi64(rg1, ba1), group));
        _mm256_storeu_si256(out + 3, _mm256_shuffle_epi8(_mm256_unpackhi_epi64(rg1, ba1), group));
    }
    applyBase(s + 4 * x, d + 4 * x, pixels - x, t);
}

// The tables as the AVX2 lookup reads them (see above).
void steppedTables(const ChannelTables& tables, ChannelTables& steps) {
    for (std::size_t c = 0; c < 4; ++c) {
        for (std::size_t half = 0; half < 256; half += 128) {
            for (std::size_t i = 0; i < 16; ++i)
                steps[c][half + i] = tables[c][half + i];
            for (std::size_t i = 16; i < 128; ++i)
                steps[c][half + i] = tables[c][half + i] ^ tables[c][half + i - 16];
        }
    }
}

#endif

}  // namespace

TableLookup::TableLookup(const ChannelTables& tables) : tables_(tables) {
    const bool alphaStays = isIdentity(tables[3]);
    const bool oneColour = tables[0] == tables[1] && tables[1] == tables[2];
    if (alphaStays && oneColour && isIdentity(tables[0]))
        shape_ = Shape::Copy;
    else if (alphaStays && oneColour)
        shape_ = Shape::OneColour;
    else if (alphaStays)
        shape_ = Shape::ColourOnly;
    else
        shape_ = Shape::EveryChannel;
#ifdef LIRVANE_X86
    vbmi_ = kernelWidthLimit() >= KernelWidth::Avx512 && graphics::CpuFeatures::hasAvx512Vbmi();
    avx2_ = kernelWidthLimit() >= KernelWidth::Avx2 && graphics::CpuFeatures::hasAvx2();
    if (avx2_ && !vbmi_ && shape_ != Shape::Copy)
        steppedTables(tables_, steps_);
#else
    vbmi_ = false;
    avx2_ = false;
#endif
}

void TableLookup::apply(const std::uint8_t* s, std::uint8_t* d, int pixels) const {
    if (shape_ == Shape::Copy) {
        if (s != d)
            std::memmove(d, s, std::size_t(pixels) * 4);
        return;
    }
#ifdef LIRVANE_X86
    if (vbmi_) {
        switch (shape_) {
            case Shape::OneColour:
                return applyVbmi<1, true>(s, d, pixels, tables_);
            case Shape::ColourOnly:
                return applyVbmi<3, true>(s, d, pixels, tables_);
            default:
                return applyVbmi<4, false>(s, d, pixels, tables_);
        }
    }
    if (avx2_) {
        switch (shape_) {
            case Shape::OneColour:
                return applyAvx2<1, true>(s, d, pixels, steps_, tables_);
            case Shape::ColourOnly:
                return applyAvx2<3, true>(s, d, pixels, steps_, tables_);
            default:
                return applyAvx2<4, false>(s, d, pixels, steps_, tables_);
        }
    }
#endif
    applyBase(s, d, pixels, tables_);
}

}  // namespace gpu::kernel

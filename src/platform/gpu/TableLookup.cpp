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
#else
    vbmi_ = false;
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
#endif
    applyBase(s, d, pixels, tables_);
}

}  // namespace gpu::kernel

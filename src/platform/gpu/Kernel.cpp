#include "platform/gpu/Kernel.h"

#include <atomic>

#include "platform/gpu/KernelWidth.h"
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

ChannelTables composeTables(const ChannelTables& first, const ChannelTables& then) {
    ChannelTables t;
    for (std::size_t c = 0; c < 4; ++c) {
        for (std::size_t i = 0; i < 256; ++i)
            t[c][i] = then[c][first[c][i]];
    }
    return t;
}

namespace {

void tableRowsBase(const Texture& in, Texture& out, int y0, int y1, const ChannelTables& t) {
    const int w = out.width();
    const auto& tr = t[0];
    const auto& tg = t[1];
    const auto& tb = t[2];
    const auto& ta = t[3];
    for (int y = y0; y < y1; ++y) {
        const std::uint8_t* s = in.row(y);
        std::uint8_t* d = out.row(y);
        for (int x = 0; x < w; ++x, s += 4, d += 4) {
            d[0] = tr[s[0]];
            d[1] = tg[s[1]];
            d[2] = tb[s[2]];
            d[3] = ta[s[3]];
        }
    }
}

#ifdef LIRVANE_X86

[[gnu::target("avx512f,avx512bw,avx512vbmi"), gnu::always_inline]] inline __m512i lookUpVbmi(
    __m512i v, const __m512i* quarter) {
    const __m512i low = _mm512_permutex2var_epi8(quarter[0], v, quarter[1]);
    const __m512i high = _mm512_permutex2var_epi8(quarter[2], v, quarter[3]);
    return _mm512_mask_blend_epi8(_mm512_movepi8_mask(v), low, high);
}

// Sixteen pixels at a time: each channel's 256 entries sit in four registers, a byte permute
// over two of them looks up the entries below 128 and another those above, the top bit of
// the level picks between them, and the channel's byte positions take its result.
[[gnu::target("avx512f,avx512bw,avx512vbmi")]] void tableRowsVbmi(const Texture& in, Texture& out,
                                                                  int y0, int y1,
                                                                  const ChannelTables& t) {
    __m512i quarter[4][4];
    for (int c = 0; c < 4; ++c) {
        for (int q = 0; q < 4; ++q)
            quarter[c][q] = _mm512_loadu_si512(t[std::size_t(c)].data() + 64 * q);
    }
    // Byte positions of green, blue and alpha in a run of RGBA pixels.
    const __mmask64 green = 0x2222222222222222ull;
    const __mmask64 blue = 0x4444444444444444ull;
    const __mmask64 alpha = 0x8888888888888888ull;
    const int n = out.width() * 4;
    for (int y = y0; y < y1; ++y) {
        const std::uint8_t* s = in.row(y);
        std::uint8_t* d = out.row(y);
        int k = 0;
        for (; k + 64 <= n; k += 64) {
            const __m512i v = _mm512_loadu_si512(s + k);
            __m512i r = lookUpVbmi(v, quarter[0]);
            r = _mm512_mask_blend_epi8(green, r, lookUpVbmi(v, quarter[1]));
            r = _mm512_mask_blend_epi8(blue, r, lookUpVbmi(v, quarter[2]));
            r = _mm512_mask_blend_epi8(alpha, r, lookUpVbmi(v, quarter[3]));
            _mm512_storeu_si512(d + k, r);
        }
        for (; k < n; k += 4) {
            d[k] = t[0][s[k]];
            d[k + 1] = t[1][s[k + 1]];
            d[k + 2] = t[2][s[k + 2]];
            d[k + 3] = t[3][s[k + 3]];
        }
    }
}

#endif

}  // namespace

void applyTables(const Texture& in, Texture& out, const ChannelTables& tables) {
    const int w = out.width();
#ifdef LIRVANE_X86
    const bool wide =
        kernelWidthLimit() >= KernelWidth::Avx512 && graphics::CpuFeatures::hasAvx512Vbmi();
#else
    const bool wide = false;
#endif
    // Bound by memory even on the wide path: worth a second thread from about 256 × 256.
    KernelPool::shared().parallelRows(out.height(), w / 4, [&](int y0, int y1) {
#ifdef LIRVANE_X86
        if (wide) {
            tableRowsVbmi(in, out, y0, y1, tables);
            return;
        }
#endif
        tableRowsBase(in, out, y0, y1, tables);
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

// The convolutions of the blur kinds in fixed point: bilinear taps fold into weights on whole
// texels, weights become 16-bit integers in 1/2^15 (fewer bits for a weight of 1 or more;
// their sum kept exact, so a flat image stays flat), and each output byte is Σ weight × input
// byte, rounded. Input rows are widened to 16 bits once, with the edge texels repeated (clamp
// to edge), into a ring of the rows the taps reach; taps of equal weight are added before they
// are multiplied. The AVX2 and AVX-512 builds multiply two taps per instruction; integer sums
// make them equal to the baseline build.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "platform/gpu/Kernel.h"
#include "platform/gpu/KernelWidth.h"
#include "platform/graphics/CpuFeatures.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define LIRVANE_X86 1
#endif

namespace gpu::kernel {

namespace {

using Weights = std::map<std::pair<int, int>, float>;  // (dx, dy) → weight

// A term is one tap, or two taps of the same weight added first.
struct FixedKernel {
    int shift = 15;
    int minDx = 0, maxDx = 0, minDy = 0, maxDy = 0;
    struct Term {
        int dx[2], dy[2];
        bool pair;
        std::int32_t weight;
    };
    std::vector<Term> terms;
};

FixedKernel quantise(const Weights& weights) {
    FixedKernel k;
    float largest = 0.0f;
    double sum = 0.0;
    for (const auto& [offset, w] : weights) {
        largest = std::max(largest, std::abs(w));
        sum += w;
    }
    // 16-bit weights: 15 fraction bits below 1, fewer only for larger weights.
    while (k.shift > 0 && std::ldexp(double(largest), k.shift) >= 32767.0)
        --k.shift;
    std::vector<std::pair<std::pair<int, int>, std::int32_t>> taps;
    std::int32_t total = 0;
    for (const auto& [offset, w] : weights) {
        const auto q = static_cast<std::int32_t>(std::lround(std::ldexp(double(w), k.shift)));
        taps.push_back({offset, q});
        total += q;
    }
    if (taps.empty())
        return k;
    // The rounding error of the sum goes to the largest weight.
    auto biggest = std::max_element(taps.begin(), taps.end(), [](const auto& a, const auto& b) {
        return std::abs(a.second) < std::abs(b.second);
    });
    const std::int32_t wanted = static_cast<std::int32_t>(std::lround(std::ldexp(sum, k.shift)));
    biggest->second = std::clamp(biggest->second + wanted - total, -32767, 32767);
    std::erase_if(taps, [](const auto& t) { return t.second == 0; });
    if (taps.empty())
        return k;
    k.minDx = k.maxDx = taps[0].first.first;
    k.minDy = k.maxDy = taps[0].first.second;
    for (const auto& [o, w] : taps) {
        k.minDx = std::min(k.minDx, o.first);
        k.maxDx = std::max(k.maxDx, o.first);
        k.minDy = std::min(k.minDy, o.second);
        k.maxDy = std::max(k.maxDy, o.second);
    }
    // Pairs of equal weight (the two sides of a symmetric kernel) share one multiply.
    std::stable_sort(taps.begin(), taps.end(),
                     [](const auto& a, const auto& b) { return a.second < b.second; });
    for (std::size_t i = 0; i < taps.size();) {
        FixedKernel::Term t{
            {taps[i].first.first, 0}, {taps[i].first.second, 0}, false, taps[i].second};
        if (i + 1 < taps.size() && taps[i + 1].second == taps[i].second) {
            t.dx[1] = taps[i + 1].first.first;
            t.dy[1] = taps[i + 1].first.second;
            t.pair = true;
            i += 2;
        } else {
            i += 1;
        }
        k.terms.push_back(t);
    }
    return k;
}

// The sources of one output row: per term one or two 16-bit rows (b null for a single tap).
struct RowSources {
    const std::uint16_t* const* a;
    const std::uint16_t* const* b;
    const std::int32_t* weights;      // per term
    const std::int32_t* pairWeights;  // per two terms: low 16 bits the first, high the second
    int count;
    int shift;
};

[[gnu::always_inline]] inline std::uint8_t narrow(std::int32_t acc, int shift) {
    return static_cast<std::uint8_t>(std::clamp(acc >> shift, 0, 255));
}

void sumRowBase(const RowSources& s, std::uint8_t* dst, int from, int n) {
    const std::int32_t round = (1 << s.shift) >> 1;
    for (int k = from; k < n; ++k) {
        std::int32_t acc = round;
        for (int t = 0; t < s.count; ++t) {
            const std::int32_t v = s.a[t][k] + (s.b[t] ? s.b[t][k] : 0);
            acc += s.weights[t] * v;
        }
        dst[k] = narrow(acc, s.shift);
    }
}

#ifdef LIRVANE_X86

// Sixteen values of one term.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i termAvx2(const RowSources& s, int t,
                                                                    int k) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s.a[t] + k));
    if (!s.b[t])
        return a;
    return _mm256_add_epi16(a, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s.b[t] + k)));
}

// lo/hi += the two terms' values times their packed weights.
[[gnu::target("avx2"), gnu::always_inline]] inline void madd2Avx2(__m256i u, __m256i v, __m256i w,
                                                                  __m256i& lo, __m256i& hi) {
    lo = _mm256_add_epi32(lo, _mm256_madd_epi16(_mm256_unpacklo_epi16(u, v), w));
    hi = _mm256_add_epi32(hi, _mm256_madd_epi16(_mm256_unpackhi_epi16(u, v), w));
}

// Sixteen 32-bit sums as sixteen 16-bit words, in order: lane by lane the unpacks above split
// 0–3 | 8–11 from 4–7 | 12–15, and packing puts them back.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i wordsAvx2(__m256i lo, __m256i hi,
                                                                     __m128i shift) {
    return _mm256_packs_epi32(_mm256_sra_epi32(lo, shift), _mm256_sra_epi32(hi, shift));
}

// Thirty-two outputs a round, so that each term's pointers and weights are read once for them.
[[gnu::target("avx2")]] void sumRowAvx2(const RowSources& s, std::uint8_t* dst, int n) {
    const __m256i round = _mm256_set1_epi32((1 << s.shift) >> 1);
    const __m128i shift = _mm_cvtsi32_si128(s.shift);
    const __m256i zero = _mm256_setzero_si256();
    int k = 0;
    for (; k + 32 <= n; k += 32) {
        __m256i lo0 = round, hi0 = round, lo1 = round, hi1 = round;
        for (int t = 0; t < s.count; t += 2) {
            const __m256i w = _mm256_set1_epi32(s.pairWeights[t / 2]);
            const bool second = t + 1 < s.count;
            madd2Avx2(termAvx2(s, t, k), second ? termAvx2(s, t + 1, k) : zero, w, lo0, hi0);
            madd2Avx2(termAvx2(s, t, k + 16), second ? termAvx2(s, t + 1, k + 16) : zero, w, lo1,
                      hi1);
        }
        const __m256i bytes =
            _mm256_packus_epi16(wordsAvx2(lo0, hi0, shift), wordsAvx2(lo1, hi1, shift));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + k),
                            _mm256_permute4x64_epi64(bytes, 0xD8));
    }
    sumRowBase(s, dst, k, n);
}

// Sixty-four outputs a round, each pair of terms multiplied and added in one instruction.
[[gnu::target("avx512f,avx512bw,avx512vnni"), gnu::always_inline]] inline __m512i termAvx512(
    const RowSources& s, int t, int k) {
    const __m512i a = _mm512_loadu_si512(s.a[t] + k);
    if (!s.b[t])
        return a;
    return _mm512_add_epi16(a, _mm512_loadu_si512(s.b[t] + k));
}

[[gnu::target("avx512f,avx512bw,avx512vnni"), gnu::always_inline]] inline void dotAvx512(
    __m512i u, __m512i v, __m512i w, __m512i& lo, __m512i& hi) {
    lo = _mm512_dpwssd_epi32(lo, _mm512_unpacklo_epi16(u, v), w);
    hi = _mm512_dpwssd_epi32(hi, _mm512_unpackhi_epi16(u, v), w);
}

// Thirty-two sums as bytes, in order (as in the AVX2 build, lane by lane), clamped to 0..255.
[[gnu::target("avx512f,avx512bw,avx512vnni"), gnu::always_inline]] inline __m256i bytesAvx512(
    __m512i lo, __m512i hi, __m128i shift) {
    const __m512i words =
        _mm512_packs_epi32(_mm512_sra_epi32(lo, shift), _mm512_sra_epi32(hi, shift));
    return _mm512_cvtepi16_epi8(
        _mm512_min_epi16(_mm512_max_epi16(words, _mm512_setzero_si512()), _mm512_set1_epi16(255)));
}

[[gnu::target("avx512f,avx512bw,avx512vnni")]] void sumRowAvx512(const RowSources& s,
                                                                 std::uint8_t* dst, int n) {
    const __m512i round = _mm512_set1_epi32((1 << s.shift) >> 1);
    const __m128i shift = _mm_cvtsi32_si128(s.shift);
    const __m512i zero = _mm512_setzero_si512();
    int k = 0;
    for (; k + 64 <= n; k += 64) {
        __m512i lo0 = round, hi0 = round, lo1 = round, hi1 = round;
        for (int t = 0; t < s.count; t += 2) {
            const __m512i w = _mm512_set1_epi32(s.pairWeights[t / 2]);
            const bool second = t + 1 < s.count;
            dotAvx512(termAvx512(s, t, k), second ? termAvx512(s, t + 1, k) : zero, w, lo0, hi0);
            dotAvx512(termAvx512(s, t, k + 32), second ? termAvx512(s, t + 1, k + 32) : zero, w,
                      lo1, hi1);
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + k), bytesAvx512(lo0, hi0, shift));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + k + 32), bytesAvx512(lo1, hi1, shift));
    }
    sumRowBase(s, dst, k, n);
}

#endif

// Runs a kernel over rows [y0, y1) of the output.
void convolveRows(const Texture& in, Texture& out, const FixedKernel& k, int y0, int y1,
                  KernelWidth width) {
    const int w = in.width();
    const int h = in.height();
    const int left = std::max(0, -k.minDx);
    const int right = std::max(0, k.maxDx);
    const std::size_t stride = std::size_t(w + left + right) * 4;
    const int span = k.maxDy - k.minDy + 1;
    std::vector<std::uint16_t> ring(stride * span);
    auto slot = [&](int virtualRow) {
        int m = (virtualRow - k.minDy) % span;
        if (m < 0)
            m += span;
        return ring.data() + stride * std::size_t(m);
    };
    auto load = [&](int virtualRow) {
        const std::uint8_t* s = in.row(std::clamp(virtualRow, 0, h - 1));
        std::uint16_t* d = slot(virtualRow);
        for (int x = 0; x < left; ++x) {
            for (int c = 0; c < 4; ++c)
                d[4 * x + c] = s[c];
        }
        std::uint16_t* body = d + 4 * left;
        for (int i = 0; i < 4 * w; ++i)
            body[i] = s[i];
        std::uint16_t* tail = body + 4 * w;
        for (int x = 0; x < right; ++x) {
            for (int c = 0; c < 4; ++c)
                tail[4 * x + c] = s[4 * (w - 1) + c];
        }
    };
    const int count = static_cast<int>(k.terms.size());
    const auto terms = static_cast<std::size_t>(count);
    std::vector<const std::uint16_t*> a(terms), b(terms);
    std::vector<std::int32_t> weights(terms);
    std::vector<std::int32_t> pairWeights(std::size_t(count + 1) / 2);
    for (int t = 0; t < count; ++t) {
        weights[std::size_t(t)] = k.terms[std::size_t(t)].weight;
        const std::uint32_t w16 = std::uint32_t(k.terms[std::size_t(t)].weight) & 0xFFFF;
        auto& p = pairWeights[std::size_t(t / 2)];
        p = static_cast<std::int32_t>(std::uint32_t(p) | (t % 2 ? w16 << 16 : w16));
    }
    const RowSources sources{a.data(),           b.data(), weights.data(),
                             pairWeights.data(), count,    k.shift};
    for (int v = y0 + k.minDy; v < y0 + k.maxDy; ++v)
        load(v);
    for (int y = y0; y < y1; ++y) {
        load(y + k.maxDy);
        for (int t = 0; t < count; ++t) {
            const auto& term = k.terms[std::size_t(t)];
            a[std::size_t(t)] = slot(y + term.dy[0]) + 4 * (left + term.dx[0]);
            b[std::size_t(t)] =
                term.pair ? slot(y + term.dy[1]) + 4 * (left + term.dx[1]) : nullptr;
        }
#ifdef LIRVANE_X86
        if (width == KernelWidth::Avx512) {
            sumRowAvx512(sources, out.row(y), 4 * w);
            continue;
        }
        if (width == KernelWidth::Avx2) {
            sumRowAvx2(sources, out.row(y), 4 * w);
            continue;
        }
#endif
        sumRowBase(sources, out.row(y), 0, 4 * w);
    }
}

void run(const Texture& in, Texture& out, const Weights& weights) {
    const FixedKernel k = quantise(weights);
    if (k.terms.empty()) {
        std::fill(out.data(), out.data() + out.byteCount(), std::uint8_t(0));
        return;
    }
    // The widest build both the processor and the limit allow.
    KernelWidth width = KernelWidth::Baseline;
    if (kernelWidthLimit() >= KernelWidth::Avx512 && graphics::CpuFeatures::hasAvx512Vnni())
        width = KernelWidth::Avx512;
    else if (wideKernels())
        width = KernelWidth::Avx2;
    const long cost = long(in.width()) * long(k.terms.size() + 2) / 4;
    KernelPool::shared().parallelRows(
        in.height(), cost, [&](int y0, int y1) { convolveRows(in, out, k, y0, y1, width); });
}

}  // namespace

void convolve(const Texture& in, Texture& out, const Tap* taps, int tapCount, bool vertical) {
    // A tap at offset o covers floor(o) with weight (1 − f) and floor(o) + 1 with weight f,
    // f = o − floor(o): exactly a bilinear read at that offset.
    Weights weights;
    for (int i = 0; i < tapCount; ++i) {
        const double o = taps[i].offset;
        const double fl = std::floor(o);
        const float f = static_cast<float>(o - fl);
        const int i0 = static_cast<int>(fl);
        auto at = [&](int offset) -> float& {
            return vertical ? weights[{0, offset}] : weights[{offset, 0}];
        };
        at(i0) += taps[i].weight * (1.0f - f);
        if (f != 0.0f)
            at(i0 + 1) += taps[i].weight * f;
    }
    run(in, out, weights);
}

void convolve2D(const Texture& in, Texture& out, const Tap2* taps, int tapCount) {
    Weights weights;
    for (int i = 0; i < tapCount; ++i) {
        const double fx0 = std::floor(double(taps[i].dx));
        const double fy0 = std::floor(double(taps[i].dy));
        const float fx = static_cast<float>(taps[i].dx - fx0);
        const float fy = static_cast<float>(taps[i].dy - fy0);
        const int ix = static_cast<int>(fx0);
        const int iy = static_cast<int>(fy0);
        const float w = taps[i].weight;
        weights[{ix, iy}] += w * (1 - fx) * (1 - fy);
        if (fx != 0)
            weights[{ix + 1, iy}] += w * fx * (1 - fy);
        if (fy != 0)
            weights[{ix, iy + 1}] += w * (1 - fx) * fy;
        if (fx != 0 && fy != 0)
            weights[{ix + 1, iy + 1}] += w * fx * fy;
    }
    run(in, out, weights);
}

}  // namespace gpu::kernel

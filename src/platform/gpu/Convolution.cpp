// The convolutions of the blur kinds in fixed point: bilinear taps fold into weights on whole
// texels, weights become 16-bit integers in 1/2^15 (fewer bits for a weight of 1 or more;
// their sum kept exact, so a flat image stays flat), and each output byte is Σ weight × input
// byte, rounded. Input rows are widened to 16 bits once, with the edge texels repeated (clamp
// to edge), into a ring of the rows the taps reach; taps of equal weight are added before they
// are multiplied, and two terms share one multiply-add instruction. Integer sums make every
// build (baseline, AVX2, AVX-512) give the same bytes.
//
// A separable pair of passes runs row by row without an intermediate texture: the first
// pass's rows, rounded to 8 bits as a texture would hold them, stay in a small buffer the
// second pass reads while they are in cache.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "platform/gpu/Kernel.h"
#include "platform/gpu/KernelWidth.h"
#include "platform/gpu/TextureRows.h"
#include "platform/graphics/CpuFeatures.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define LIRVANE_X86 1
#endif

namespace gpu::kernel {

namespace {

using Weights = std::map<std::pair<int, int>, float>;  // (dx, dy) → weight

constexpr int kForms = 6;

// A term is one tap, or two taps of the same weight added first. Terms are summed two at a
// time; each such pair has a form (which of its rows are there, see TermPair), and the pairs
// are kept in order of form.
struct FixedKernel {
    int shift = 15;
    int minDx = 0, maxDx = 0, minDy = 0, maxDy = 0;
    struct Term {
        int dx[2], dy[2];
        bool pair;
        std::int32_t weight;
    };
    std::vector<Term> terms;
    struct Pair {
        int first, second;  // term indices, second −1 when there is none
        int form;
        std::int32_t weights;  // low 16 bits the first term's, high 16 the second's
    };
    std::vector<Pair> pairs;
    std::array<int, kForms> formEnd{};  // the pairs of form f end at formEnd[f]
};

void planPairs(FixedKernel& k) {
    for (std::size_t t = 0; t < k.terms.size(); t += 2) {
        const auto& first = k.terms[t];
        FixedKernel::Pair p{int(t), -1, first.pair ? 1 : 0, first.weight & 0xFFFF};
        if (t + 1 < k.terms.size()) {
            const auto& second = k.terms[t + 1];
            p.second = int(t + 1);
            p.form += second.pair ? 4 : 2;
            p.weights = static_cast<std::int32_t>(std::uint32_t(p.weights) |
                                                  (std::uint32_t(second.weight) << 16));
        }
        k.pairs.push_back(p);
    }
    std::stable_sort(k.pairs.begin(), k.pairs.end(),
                     [](const auto& a, const auto& b) { return a.form < b.form; });
    for (int f = 0; f < kForms; ++f) {
        k.formEnd[std::size_t(f)] = int(std::count_if(k.pairs.begin(), k.pairs.end(),
                                                      [f](const auto& p) { return p.form <= f; }));
    }
}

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
    planPairs(k);
    return k;
}

// Two terms of a row sum, each one 16-bit row or two added; the second may be missing. The
// weights are packed: low 16 bits the first term's, high 16 the second's.
struct TermPair {
    const std::uint16_t* a0;
    const std::uint16_t* b0;  // null for a single tap
    const std::uint16_t* a1;  // null when there is no second term
    const std::uint16_t* b1;  // null for a single tap
    std::int32_t weights;
};

// Which rows a pair has: b0 (1), plus 2 × (0 no second term, 1 a1 alone, 2 a1 and b1).
// The pairs come sorted by form: those of form f end at formEnd[f].
struct RowSum {
    const TermPair* pairs;
    int pairCount;
    int shift;
    std::array<int, kForms> formEnd;
};

// The sum at value k of the row, rounded and clamped to 0..255.
[[gnu::always_inline]] inline std::int32_t sumAt(const RowSum& s, int k) {
    std::int32_t acc = (1 << s.shift) >> 1;
    for (int p = 0; p < s.pairCount; ++p) {
        const TermPair& t = s.pairs[p];
        const auto w0 = static_cast<std::int16_t>(t.weights & 0xFFFF);
        const auto w1 = static_cast<std::int16_t>(std::uint32_t(t.weights) >> 16);
        acc += w0 * (t.a0[k] + (t.b0 ? t.b0[k] : 0));
        if (t.a1)
            acc += w1 * (t.a1[k] + (t.b1 ? t.b1[k] : 0));
    }
    return std::clamp(acc >> s.shift, 0, 255);
}

template <class Out>
void sumRowBase(const RowSum& s, Out* dst, int from, int n) {
    for (int k = from; k < n; ++k)
        dst[k] = static_cast<Out>(sumAt(s, k));
}

#ifdef LIRVANE_X86

// GCC 12's AVX-512 headers start some results from a self-initialised "undefined" register,
// which its own uninitialised-use warning then reports once the calls are inlined.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

// Each build sums a round of four groups of values at a time (the accumulators stay in
// registers, each term's rows and weights are read once a round), then single groups, then
// the last few values on the baseline.

#define LIRVANE_AVX512 "avx512f,avx512bw,avx512vnni"

// The pairs of each form in a loop of their own, so that no branch sits between the
// multiply-adds; Isa gives the build's start (the rounding term) and pair of terms.
template <class Isa, int Groups, int Form = 0>
void addPairs(const RowSum& s, int k, typename Isa::Vec (&acc)[2 * Groups]) {
    for (int p = Form == 0 ? 0 : s.formEnd[Form - 1]; p < s.formEnd[Form]; ++p)
        Isa::template addPair<Form, Groups>(s.pairs[p], k, acc);
    if constexpr (Form + 1 < kForms)
        addPairs<Isa, Groups, Form + 1>(s, k, acc);
}

template <class Isa, int Groups>
void sumGroups(const RowSum& s, int k, typename Isa::Vec (&acc)[2 * Groups]) {
    Isa::template start<Groups>(s, acc);
    addPairs<Isa, Groups>(s, k, acc);
}

// Thirty-two values a group; two terms a multiply-add.
struct Avx512 {
    using Vec = __m512i;

    template <int Groups>
    [[gnu::target(LIRVANE_AVX512)]] static void start(const RowSum& s, Vec (&acc)[2 * Groups]) {
        for (auto& a : acc)
            a = _mm512_set1_epi32((1 << s.shift) >> 1);
    }

    template <int Form, int Groups>
    [[gnu::target(LIRVANE_AVX512)]] static void addPair(const TermPair& t, int k,
                                                        Vec (&acc)[2 * Groups]) {
        const __m512i w = _mm512_set1_epi32(t.weights);
        for (int g = 0; g < Groups; ++g) {
            const int i = k + 32 * g;
            __m512i u = _mm512_loadu_si512(t.a0 + i);
            if constexpr (Form & 1)
                u = _mm512_add_epi16(u, _mm512_loadu_si512(t.b0 + i));
            __m512i v = _mm512_setzero_si512();
            if constexpr (Form >= 2)
                v = _mm512_loadu_si512(t.a1 + i);
            if constexpr (Form >= 4)
                v = _mm512_add_epi16(v, _mm512_loadu_si512(t.b1 + i));
            acc[2 * g] = _mm512_dpwssd_epi32(acc[2 * g], _mm512_unpacklo_epi16(u, v), w);
            acc[2 * g + 1] = _mm512_dpwssd_epi32(acc[2 * g + 1], _mm512_unpackhi_epi16(u, v), w);
        }
    }
};

// The unpacks above split each 128-bit lane's values 0–3 from 4–7; packing two sums puts them
// back in order, lane by lane.
[[gnu::target(LIRVANE_AVX512), gnu::always_inline]] inline __m512i wordsAvx512(__m512i lo,
                                                                               __m512i hi,
                                                                               __m128i shift) {
    return _mm512_packs_epi32(_mm512_sra_epi32(lo, shift), _mm512_sra_epi32(hi, shift));
}

template <class Out>
[[gnu::target(LIRVANE_AVX512), gnu::flatten]] void sumRowAvx512(const RowSum& s, Out* dst, int n) {
    const __m128i shift = _mm_cvtsi32_si128(s.shift);
    const __m512i byteMax = _mm512_set1_epi16(255);
    const __m512i zero = _mm512_setzero_si512();
    int k = 0;
    for (; k + 128 <= n; k += 128) {
        __m512i acc[8];
        sumGroups<Avx512, 4>(s, k, acc);
        if constexpr (sizeof(Out) == 2) {
            for (int g = 0; g < 4; ++g) {
                const __m512i w = wordsAvx512(acc[2 * g], acc[2 * g + 1], shift);
                _mm512_storeu_si512(dst + k + 32 * g,
                                    _mm512_min_epi16(_mm512_max_epi16(w, zero), byteMax));
            }
        } else {
            // Packing two groups to bytes interleaves their lanes' 8-byte halves.
            const __m512i order = _mm512_setr_epi64(0, 2, 4, 6, 1, 3, 5, 7);
            for (int g = 0; g < 4; g += 2) {
                const __m512i bytes =
                    _mm512_packus_epi16(wordsAvx512(acc[2 * g], acc[2 * g + 1], shift),
                                        wordsAvx512(acc[2 * g + 2], acc[2 * g + 3], shift));
                _mm512_storeu_si512(dst + k + 32 * g, _mm512_permutexvar_epi64(order, bytes));
            }
        }
    }
    for (; k + 32 <= n; k += 32) {
        __m512i acc[2];
        sumGroups<Avx512, 1>(s, k, acc);
        const __m512i w =
            _mm512_min_epi16(_mm512_max_epi16(wordsAvx512(acc[0], acc[1], shift), zero), byteMax);
        if constexpr (sizeof(Out) == 2)
            _mm512_storeu_si512(dst + k, w);
        else
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + k), _mm512_cvtepi16_epi8(w));
    }
    sumRowBase(s, dst, k, n);
}

[[gnu::target("avx2"), gnu::always_inline]] inline __m256i loadAvx2(const void* p) {
    return _mm256_loadu_si256(static_cast<const __m256i*>(p));
}
[[gnu::target("avx2"), gnu::always_inline]] inline void storeAvx2(void* p, __m256i v) {
    _mm256_storeu_si256(static_cast<__m256i*>(p), v);
}

// Sixteen values a group; a multiply-add and an add for two terms.
struct Avx2 {
    using Vec = __m256i;

    template <int Groups>
    [[gnu::target("avx2")]] static void start(const RowSum& s, Vec (&acc)[2 * Groups]) {
        for (auto& a : acc)
            a = _mm256_set1_epi32((1 << s.shift) >> 1);
    }

    template <int Form, int Groups>
    [[gnu::target("avx2")]] static void addPair(const TermPair& t, int k, Vec (&acc)[2 * Groups]) {
        const __m256i w = _mm256_set1_epi32(t.weights);
        for (int g = 0; g < Groups; ++g) {
            const int i = k + 16 * g;
            __m256i u = loadAvx2(t.a0 + i);
            if constexpr (Form & 1)
                u = _mm256_add_epi16(u, loadAvx2(t.b0 + i));
            __m256i v = _mm256_setzero_si256();
            if constexpr (Form >= 2)
                v = loadAvx2(t.a1 + i);
            if constexpr (Form >= 4)
                v = _mm256_add_epi16(v, loadAvx2(t.b1 + i));
            acc[2 * g] =
                _mm256_add_epi32(acc[2 * g], _mm256_madd_epi16(_mm256_unpacklo_epi16(u, v), w));
            acc[2 * g + 1] =
                _mm256_add_epi32(acc[2 * g + 1], _mm256_madd_epi16(_mm256_unpackhi_epi16(u, v), w));
        }
    }
};

[[gnu::target("avx2"), gnu::always_inline]] inline __m256i wordsAvx2(__m256i lo, __m256i hi,
                                                                     __m128i shift) {
    return _mm256_packs_epi32(_mm256_sra_epi32(lo, shift), _mm256_sra_epi32(hi, shift));
}

template <class Out>
[[gnu::target("avx2"), gnu::flatten]] void sumRowAvx2(const RowSum& s, Out* dst, int n) {
    const __m128i shift = _mm_cvtsi32_si128(s.shift);
    const __m256i byteMax = _mm256_set1_epi16(255);
    const __m256i zero = _mm256_setzero_si256();
    int k = 0;
    for (; k + 64 <= n; k += 64) {
        __m256i acc[8];
        sumGroups<Avx2, 4>(s, k, acc);
        if constexpr (sizeof(Out) == 2) {
            for (int g = 0; g < 4; ++g) {
                const __m256i w = wordsAvx2(acc[2 * g], acc[2 * g + 1], shift);
                storeAvx2(dst + k + 16 * g, _mm256_min_epi16(_mm256_max_epi16(w, zero), byteMax));
            }
        } else {
            for (int g = 0; g < 4; g += 2) {
                const __m256i bytes =
                    _mm256_packus_epi16(wordsAvx2(acc[2 * g], acc[2 * g + 1], shift),
                                        wordsAvx2(acc[2 * g + 2], acc[2 * g + 3], shift));
                storeAvx2(dst + k + 16 * g, _mm256_permute4x64_epi64(bytes, 0xD8));
            }
        }
    }
    for (; k + 16 <= n; k += 16) {
        __m256i acc[2];
        sumGroups<Avx2, 1>(s, k, acc);
        const __m256i w =
            _mm256_min_epi16(_mm256_max_epi16(wordsAvx2(acc[0], acc[1], shift), zero), byteMax);
        if constexpr (sizeof(Out) == 2) {
            storeAvx2(dst + k, w);
        } else {
            const __m256i bytes = _mm256_permute4x64_epi64(_mm256_packus_epi16(w, w), 0xD8);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + k), _mm256_castsi256_si128(bytes));
        }
    }
    sumRowBase(s, dst, k, n);
}

[[gnu::target("avx2")]] void widenAvx2(const std::uint8_t* s, std::uint16_t* d, int n) {
    int i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), _mm256_cvtepu8_epi16(v));
    }
    for (; i < n; ++i)
        d[i] = s[i];
}

[[gnu::target(LIRVANE_AVX512)]] void widenAvx512(const std::uint8_t* s, std::uint16_t* d, int n) {
    int i = 0;
    for (; i + 32 <= n; i += 32) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
        _mm512_storeu_si512(d + i, _mm512_cvtepu8_epi16(v));
    }
    for (; i < n; ++i)
        d[i] = s[i];
}

#pragma GCC diagnostic pop

#endif

void widenBase(const std::uint8_t* s, std::uint16_t* d, int n) {
    for (int i = 0; i < n; ++i)
        d[i] = s[i];
}

// The row functions of one build.
struct Build {
    void (*sumBytes)(const RowSum&, std::uint8_t*, int);
    void (*sumWords)(const RowSum&, std::uint16_t*, int);
    void (*widen)(const std::uint8_t*, std::uint16_t*, int);
};

// The widest build both the processor and the limit allow.
Build pickBuild() {
#ifdef LIRVANE_X86
    if (kernelWidthLimit() >= KernelWidth::Avx512 && graphics::CpuFeatures::hasAvx512Vnni())
        return {sumRowAvx512<std::uint8_t>, sumRowAvx512<std::uint16_t>, widenAvx512};
    if (wideKernels())
        return {sumRowAvx2<std::uint8_t>, sumRowAvx2<std::uint16_t>, widenAvx2};
#endif
    return {
        [](const RowSum& s, std::uint8_t* d, int n) { sumRowBase(s, d, 0, n); },
        [](const RowSum& s, std::uint16_t* d, int n) { sumRowBase(s, d, 0, n); },
        widenBase,
    };
}

// 16-bit rows on 64-byte boundaries.
struct WordRows {
    explicit WordRows(std::size_t words)
        : data(static_cast<std::uint16_t*>(
              std::aligned_alloc(64, (words * sizeof(std::uint16_t) + 63) / 64 * 64))) {
        if (!data)
            throw std::bad_alloc();
    }
    struct Free {
        void operator()(std::uint16_t* p) const { std::free(p); }
    };
    std::unique_ptr<std::uint16_t, Free> data;
    std::uint16_t* get() const { return data.get(); }
};

// A pixel of 16-bit values, as 8 bytes.
using WidePixel = std::uint64_t;

WidePixel widened(const std::uint8_t* p) {
    WidePixel v = 0;
    for (int c = 3; c >= 0; --c)
        v = (v << 16) | p[c];
    return v;
}

// Puts `first` `left` times before a row of w pixels of 16-bit values and `last` `right`
// times after it (the row starts 4 × left values into `row`). The edge pixels come from
// where the row was made rather than from the row, which may still be on its way to memory.
void padEdges(std::uint16_t* row, int w, int left, int right, WidePixel first, WidePixel last) {
    for (int x = 0; x < left; ++x)
        std::memcpy(row + 4 * x, &first, 8);
    for (int x = left + w; x < left + w + right; ++x)
        std::memcpy(row + 4 * x, &last, 8);
}

// The row sum of a kernel's terms, each tap's row found by `rowAt(dx, dy)`; `pairs` holds
// its pairs.
template <class RowAt>
RowSum pairUp(const FixedKernel& k, RowAt rowAt, std::vector<TermPair>& pairs) {
    pairs.resize(k.pairs.size());
    for (std::size_t i = 0; i < k.pairs.size(); ++i) {
        const auto& plan = k.pairs[i];
        const auto& first = k.terms[std::size_t(plan.first)];
        TermPair& p = pairs[i];
        p = {rowAt(first.dx[0], first.dy[0]),
             first.pair ? rowAt(first.dx[1], first.dy[1]) : nullptr, nullptr, nullptr,
             plan.weights};
        if (plan.second >= 0) {
            const auto& second = k.terms[std::size_t(plan.second)];
            p.a1 = rowAt(second.dx[0], second.dy[0]);
            p.b1 = second.pair ? rowAt(second.dx[1], second.dy[1]) : nullptr;
        }
    }
    return {pairs.data(), int(pairs.size()), k.shift, k.formEnd};
}

// The rows a kernel reaches: `span` 16-bit rows (virtual rows clamped to the image later),
// slot of row v at (v − first) mod span.
struct Ring {
    Ring(int span, std::size_t stride, int first)
        : rows(stride * std::size_t(span)), span(span), stride(stride), first(first) {}
    std::uint16_t* slot(int v) const {
        int m = (v - first) % span;
        if (m < 0)
            m += span;
        return rows.get() + stride * std::size_t(m);
    }
    WordRows rows;
    int span;
    std::size_t stride;
    int first;
};

// A general kernel over rows [y0, y1) of the output.
void convolveRows(const TextureRows& in, Texture& out, const FixedKernel& k, const Build& build,
                  int y0, int y1) {
    const int w = out.width();
    const int h = out.height();
    const int left = std::max(0, -k.minDx);
    const int right = std::max(0, k.maxDx);
    const Ring ring(k.maxDy - k.minDy + 1, std::size_t(w + left + right) * 4, k.minDy);
    std::vector<std::uint8_t> scratch(in.pending() ? std::size_t(w) * 4 : 0);
    auto load = [&](int v) {
        std::uint16_t* d = ring.slot(v);
        const std::uint8_t* s = in.row(std::clamp(v, 0, h - 1), scratch.data());
        build.widen(s, d + 4 * left, 4 * w);
        padEdges(d, w, left, right, widened(s), widened(s + 4 * (w - 1)));
    };
    std::vector<TermPair> pairs;
    for (int v = y0 + k.minDy; v < y0 + k.maxDy; ++v)
        load(v);
    for (int y = y0; y < y1; ++y) {
        load(y + k.maxDy);
        const RowSum sum = pairUp(
            k, [&](int dx, int dy) { return ring.slot(y + dy) + 4 * (left + dx); }, pairs);
        build.sumBytes(sum, out.row(y), 4 * w);
    }
}

// Two one-dimensional kernels over rows [y0, y1) of the output, the first along y (`across`
// along x) or the other way round.
void separableRows(const TextureRows& in, Texture& out, const FixedKernel& first,
                   const FixedKernel& second, bool firstVertical, const Build& build, int y0,
                   int y1) {
    const int w = out.width();
    const int h = out.height();
    const FixedKernel& across = firstVertical ? second : first;
    const FixedKernel& down = firstVertical ? first : second;
    const int left = std::max(0, -across.minDx);
    const int right = std::max(0, across.maxDx);
    // The row the pass along x reads, padded at both ends.
    WordRows padded(std::size_t(w + left + right) * 4);
    std::uint16_t* body = padded.get() + 4 * left;
    std::vector<TermPair> acrossPairs;
    const RowSum acrossSum = pairUp(
        across, [&](int dx, int) { return padded.get() + 4 * (left + dx); }, acrossPairs);
    std::vector<TermPair> downPairs;
    std::vector<std::uint8_t> scratch(in.pending() ? std::size_t(w) * 4 : 0);
    auto inputRow = [&](int v) { return in.row(std::clamp(v, 0, h - 1), scratch.data()); };
    if (firstVertical) {
        // The ring holds input rows padded as the pass along x needs them, so that the pass
        // along y makes the padded row whole; each output row is the pass along x over it.
        const int paddedWidth = w + left + right;
        const Ring ring(down.maxDy - down.minDy + 1, std::size_t(paddedWidth) * 4, down.minDy);
        auto load = [&](int v) {
            const std::uint8_t* s = inputRow(v);
            std::uint16_t* d = ring.slot(v);
            build.widen(s, d + 4 * left, 4 * w);
            padEdges(d, w, left, right, widened(s), widened(s + 4 * (w - 1)));
        };
        for (int v = y0 + down.minDy; v < y0 + down.maxDy; ++v)
            load(v);
        for (int y = y0; y < y1; ++y) {
            load(y + down.maxDy);
            const RowSum sum = pairUp(
                down, [&](int, int dy) { return ring.slot(y + dy); }, downPairs);
            build.sumWords(sum, padded.get(), 4 * paddedWidth);
            build.sumBytes(acrossSum, out.row(y), 4 * w);
        }
    } else {
        const Ring ring(down.maxDy - down.minDy + 1, std::size_t(w) * 4, down.minDy);
        // The ring holds rows of the pass along x; each output row sums them along y.
        auto load = [&](int v) {
            const std::uint8_t* s = inputRow(v);
            build.widen(s, body, 4 * w);
            padEdges(padded.get(), w, left, right, widened(s), widened(s + 4 * (w - 1)));
            build.sumWords(acrossSum, ring.slot(v), 4 * w);
        };
        for (int v = y0 + down.minDy; v < y0 + down.maxDy; ++v)
            load(v);
        for (int y = y0; y < y1; ++y) {
            load(y + down.maxDy);
            const RowSum sum = pairUp(
                down, [&](int, int dy) { return ring.slot(y + dy); }, downPairs);
            build.sumBytes(sum, out.row(y), 4 * w);
        }
    }
}

void clear(Texture& out) {
    std::fill(out.data(), out.data() + out.byteCount(), std::uint8_t(0));
}

// The work of one output row, in pixels of a simple kernel.
long rowCost(const Texture& out, const FixedKernel& k) {
    return long(out.width()) * long(k.terms.size() + 2) / 4;
}

void run(const Texture& in, Texture& out, const Weights& weights) {
    const FixedKernel k = quantise(weights);
    if (k.terms.empty())
        return clear(out);
    const TextureRows rows(in);
    const Build build = pickBuild();
    KernelPool::shared().parallelRows(out.height(), rowCost(out, k), [&](int y0, int y1) {
        convolveRows(rows, out, k, build, y0, y1);
    });
}

// A tap at offset o covers floor(o) with weight (1 − f) and floor(o) + 1 with weight f,
// f = o − floor(o): exactly a bilinear read at that offset.
Weights unfold(const Tap* taps, int tapCount, bool vertical) {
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
    return weights;
}

}  // namespace

void convolve(const Texture& in, Texture& out, const Tap* taps, int tapCount, bool vertical) {
    run(in, out, unfold(taps, tapCount, vertical));
}

void convolveSeparable(const Texture& in, Texture& out, const Tap* firstTaps, int firstCount,
                       const Tap* secondTaps, int secondCount, bool firstVertical) {
    const FixedKernel first = quantise(unfold(firstTaps, firstCount, firstVertical));
    const FixedKernel second = quantise(unfold(secondTaps, secondCount, !firstVertical));
    // A pass that sums to nothing leaves nothing for the other.
    if (first.terms.empty() || second.terms.empty())
        return clear(out);
    const TextureRows rows(in);
    const Build build = pickBuild();
    KernelPool::shared().parallelRows(
        out.height(), rowCost(out, first) + rowCost(out, second), [&](int y0, int y1) {
            separableRows(rows, out, first, second, firstVertical, build, y0, y1);
        });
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

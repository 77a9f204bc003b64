#include "platform/gpu/RowSums.h"

#include <algorithm>

#include "platform/gpu/Kernel.h"
#include "platform/gpu/KernelWidth.h"
#include "platform/graphics/CpuFeatures.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define LIRVANE_ROWSUMS_X86 1
#endif

namespace gpu::kernel::rowsums {

namespace {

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

void sumRowBase(const RowSum& s, std::uint8_t* dst, int from, int n) {
    for (int k = from; k < n; ++k)
        dst[k] = static_cast<std::uint8_t>(sumAt(s, k));
}

#ifdef LIRVANE_ROWSUMS_X86

// GCC 12's AVX-512 headers start some results from a self-initialised "undefined" register,
// which its own uninitialised-use warning then reports once the calls are inlined.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

// Each build sums a round of four groups of values at a time (the accumulators stay in
// registers, each term's rows and weights are read once a round), then single groups, then
// the last few values on the baseline. A term's bytes are widened to words as they are
// loaded.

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

    [[gnu::target(LIRVANE_AVX512), gnu::always_inline]] static __m512i load(const std::uint8_t* p) {
        return _mm512_cvtepu8_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)));
    }

    template <int Form, int Groups>
    [[gnu::target(LIRVANE_AVX512)]] static void addPair(const TermPair& t, int k,
                                                        Vec (&acc)[2 * Groups]) {
        const __m512i w = _mm512_set1_epi32(t.weights);
        for (int g = 0; g < Groups; ++g) {
            const int i = k + 32 * g;
            __m512i u = load(t.a0 + i);
            if constexpr (Form & 1)
                u = _mm512_add_epi16(u, load(t.b0 + i));
            __m512i v = _mm512_setzero_si512();
            if constexpr (Form >= 2)
                v = load(t.a1 + i);
            if constexpr (Form >= 4)
                v = _mm512_add_epi16(v, load(t.b1 + i));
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

[[gnu::target(LIRVANE_AVX512), gnu::flatten]] void sumRowAvx512(const RowSum& s, std::uint8_t* dst,
                                                                int n) {
    const __m128i shift = _mm_cvtsi32_si128(s.shift);
    const __m512i byteMax = _mm512_set1_epi16(255);
    const __m512i zero = _mm512_setzero_si512();
    // Packing two groups to bytes interleaves their lanes' 8-byte halves.
    const __m512i order = _mm512_setr_epi64(0, 2, 4, 6, 1, 3, 5, 7);
    int k = 0;
    for (; k + 128 <= n; k += 128) {
        __m512i acc[8];
        sumGroups<Avx512, 4>(s, k, acc);
        for (int g = 0; g < 4; g += 2) {
            const __m512i bytes =
                _mm512_packus_epi16(wordsAvx512(acc[2 * g], acc[2 * g + 1], shift),
                                    wordsAvx512(acc[2 * g + 2], acc[2 * g + 3], shift));
            _mm512_storeu_si512(dst + k + 32 * g, _mm512_permutexvar_epi64(order, bytes));
        }
    }
    for (; k + 32 <= n; k += 32) {
        __m512i acc[2];
        sumGroups<Avx512, 1>(s, k, acc);
        const __m512i w =
            _mm512_min_epi16(_mm512_max_epi16(wordsAvx512(acc[0], acc[1], shift), zero), byteMax);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + k), _mm512_cvtepi16_epi8(w));
    }
    sumRowBase(s, dst, k, n);
}

// Sixteen values a group; a multiply-add and an add for two terms.
struct Avx2 {
    using Vec = __m256i;

    template <int Groups>
    [[gnu::target("avx2")]] static void start(const RowSum& s, Vec (&acc)[2 * Groups]) {
        for (auto& a : acc)
            a = _mm256_set1_epi32((1 << s.shift) >> 1);
    }

    [[gnu::target("avx2"), gnu::always_inline]] static __m256i load(const std::uint8_t* p) {
        return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
    }

    template <int Form, int Groups>
    [[gnu::target("avx2")]] static void addPair(const TermPair& t, int k, Vec (&acc)[2 * Groups]) {
        const __m256i w = _mm256_set1_epi32(t.weights);
        for (int g = 0; g < Groups; ++g) {
            const int i = k + 16 * g;
            __m256i u = load(t.a0 + i);
            if constexpr (Form & 1)
                u = _mm256_add_epi16(u, load(t.b0 + i));
            __m256i v = _mm256_setzero_si256();
            if constexpr (Form >= 2)
                v = load(t.a1 + i);
            if constexpr (Form >= 4)
                v = _mm256_add_epi16(v, load(t.b1 + i));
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

[[gnu::target("avx2"), gnu::flatten]] void sumRowAvx2(const RowSum& s, std::uint8_t* dst, int n) {
    const __m128i shift = _mm_cvtsi32_si128(s.shift);
    const __m256i byteMax = _mm256_set1_epi16(255);
    const __m256i zero = _mm256_setzero_si256();
    int k = 0;
    for (; k + 64 <= n; k += 64) {
        __m256i acc[8];
        sumGroups<Avx2, 4>(s, k, acc);
        for (int g = 0; g < 4; g += 2) {
            const __m256i bytes =
                _mm256_packus_epi16(wordsAvx2(acc[2 * g], acc[2 * g + 1], shift),
                                    wordsAvx2(acc[2 * g + 2], acc[2 * g + 3], shift));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + k + 16 * g),
                                _mm256_permute4x64_epi64(bytes, 0xD8));
        }
    }
    for (; k + 16 <= n; k += 16) {
        __m256i acc[2];
        sumGroups<Avx2, 1>(s, k, acc);
        const __m256i w =
            _mm256_min_epi16(_mm256_max_epi16(wordsAvx2(acc[0], acc[1], shift), zero), byteMax);
        const __m256i bytes = _mm256_permute4x64_epi64(_mm256_packus_epi16(w, w), 0xD8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + k), _mm256_castsi256_si128(bytes));
    }
    sumRowBase(s, dst, k, n);
}

#pragma GCC diagnostic pop

#endif

}  // namespace

SumRow pickBuild() {
#ifdef LIRVANE_ROWSUMS_X86
    if (kernelWidthLimit() >= KernelWidth::Avx512 && graphics::CpuFeatures::hasAvx512Vnni())
        return sumRowAvx512;
    if (wideKernels())
        return sumRowAvx2;
#endif
    return [](const RowSum& s, std::uint8_t* d, int n) { sumRowBase(s, d, 0, n); };
}

}  // namespace gpu::kernel::rowsums

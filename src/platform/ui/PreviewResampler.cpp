#include "platform/ui/PreviewResampler.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "platform/graphics/CpuFeatures.h"

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace ui {
namespace {

std::atomic<PreviewResampler::Instructions> widest{PreviewResampler::Instructions::Avx512};

// Sixteen picture columns are made at a time, so that each picture row's share is a whole
// cache line: their weighed pixels for one frame index are sixteen pixels of 16-bit channels,
// 128 bytes.
constexpr int kGroup = 16;
constexpr std::size_t kGroupValues = kGroup * 4;
// The columns weighed across in one pass (all the registers hold).
constexpr int kAcross = 8;

// The weighed pixel between two: p0·(128 − w) + p1·w, at most 255·128, which fits 16 bits
// signed for the second weighing's multiply-adds.
inline std::int16_t weighAcross(unsigned p0, unsigned p1, int w) {
    return static_cast<std::int16_t>(int(p0) * 128 + (int(p1) - int(p0)) * w);
}

// Rounds two weighed values' blend back to 8 bits: 128·128 is 2^14.
inline std::uint8_t weighDown(int t0, int t1, int w) {
    return static_cast<std::uint8_t>((t0 * (128 - w) + t1 * w + 8192) >> 14);
}

// One picture column's pixels along the down axis from `done` on: the blend of two lines of
// the frame (`step` bytes between their pixels), into every kGroup-th pixel of `column`.
void acrossPortable(const std::uint8_t* line0, const std::uint8_t* line1, std::size_t step,
                    int done, int count, int w, std::int16_t* column) {
    for (int b = done; b < count; ++b) {
        const std::uint8_t* p0 = line0 + std::size_t(b) * step;
        const std::uint8_t* p1 = line1 + std::size_t(b) * step;
        std::int16_t* to = column + std::size_t(b) * kGroupValues;
        for (int c = 0; c < 4; ++c)
            to[c] = weighAcross(p0[c], p1[c], w);
    }
}

// Each picture row's first `count` pixels of the group, from two rows of weighed pixels:
// `rows` holds for each picture row the offsets of the two in `columns` and the weight of
// the second in 128ths, then the weights as 16-bit pairs, (128 − w, w).
void downPortable(const std::int16_t* columns, const std::int32_t* rows, int height, int count,
                  std::uint8_t* out, std::size_t outStride) {
    for (int y = 0; y < height; ++y, rows += 4, out += outStride) {
        const std::int16_t* t0 = columns + rows[0];
        const std::int16_t* t1 = columns + rows[1];
        for (int i = 0; i < count * 4; ++i)
            out[i] = weighDown(t0[i], t1[i], rows[2]);
    }
}

#if defined(__SSE2__)

// kAcross of the group's columns (from `columns`, in the group's rows) where the frame's lines
// are of adjacent pixels, two pixels of each line at a time; returns how many were done.
int acrossSse2(const std::uint8_t* const* line0, const std::uint8_t* const* line1,
               const int* weight, int count, std::int16_t* columns) {
    const __m128i zero = _mm_setzero_si128();
    int b = 0;
    for (; b + 2 <= count; b += 2) {
        __m128i t[kAcross];
        for (int j = 0; j < kAcross; ++j) {
            const __m128i p0 = _mm_unpacklo_epi8(
                _mm_loadl_epi64(reinterpret_cast<const __m128i*>(line0[j] + std::size_t(b) * 4)),
                zero);
            const __m128i p1 = _mm_unpacklo_epi8(
                _mm_loadl_epi64(reinterpret_cast<const __m128i*>(line1[j] + std::size_t(b) * 4)),
                zero);
            t[j] = _mm_add_epi16(
                _mm_slli_epi16(p0, 7),
                _mm_mullo_epi16(_mm_sub_epi16(p1, p0), _mm_set1_epi16(std::int16_t(weight[j]))));
        }
        std::int16_t* to = columns + std::size_t(b) * kGroupValues;
        for (int j = 0; j < kAcross; j += 2) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to + j * 4),
                             _mm_unpacklo_epi64(t[j], t[j + 1]));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to + kGroupValues + j * 4),
                             _mm_unpackhi_epi64(t[j], t[j + 1]));
        }
    }
    return b;
}

// Two pixels' four channels each, blended and rounded, as eight 16-bit values.
inline __m128i downSse2(__m128i a, __m128i c, __m128i weights) {
    const __m128i round = _mm_set1_epi32(8192);
    const __m128i lo =
        _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(a, c), weights), round), 14);
    const __m128i hi =
        _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(_mm_unpackhi_epi16(a, c), weights), round), 14);
    return _mm_packs_epi32(lo, hi);
}

void downSse2(const std::int16_t* columns, const std::int32_t* rows, int height, std::uint8_t* out,
              std::size_t outStride) {
    for (int y = 0; y < height; ++y, rows += 4, out += outStride) {
        const std::int16_t* t0 = columns + rows[0];
        const std::int16_t* t1 = columns + rows[1];
        const __m128i weights = _mm_set1_epi32(rows[3]);
        auto pair = [&](int i) {
            return downSse2(_mm_loadu_si128(reinterpret_cast<const __m128i*>(t0 + i * 8)),
                            _mm_loadu_si128(reinterpret_cast<const __m128i*>(t1 + i * 8)), weights);
        };
        for (int i = 0; i < kGroup / 2; i += 2)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i * 8),
                             _mm_packus_epi16(pair(i), pair(i + 1)));
    }
}

// As acrossSse2, four pixels of each line at a time.
[[gnu::target("avx2")]] int acrossAvx2(const std::uint8_t* const* line0,
                                       const std::uint8_t* const* line1, const int* weight,
                                       int count, std::int16_t* columns) {
    int b = 0;
    for (; b + 4 <= count; b += 4) {
        // Each column's four pixels, the first two in the low lane.
        __m256i t[kAcross];
        for (int j = 0; j < kAcross; ++j) {
            const __m256i p0 = _mm256_cvtepu8_epi16(
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(line0[j] + std::size_t(b) * 4)));
            const __m256i p1 = _mm256_cvtepu8_epi16(
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(line1[j] + std::size_t(b) * 4)));
            t[j] = _mm256_add_epi16(_mm256_slli_epi16(p0, 7),
                                    _mm256_mullo_epi16(_mm256_sub_epi16(p1, p0),
                                                       _mm256_set1_epi16(std::int16_t(weight[j]))));
        }
        // Pairs of columns' pixels: the even pixels in `even`, the odd in `odd`; then the four
        // pairs of a pixel make its part of the group's row.
        __m256i even[kAcross / 2], odd[kAcross / 2];
        for (int j = 0; j < kAcross / 2; ++j) {
            even[j] = _mm256_unpacklo_epi64(t[2 * j], t[2 * j + 1]);
            odd[j] = _mm256_unpackhi_epi64(t[2 * j], t[2 * j + 1]);
        }
        std::int16_t* to = columns + std::size_t(b) * kGroupValues;
        __m256i* row = reinterpret_cast<__m256i*>(to);
        constexpr std::size_t kRow = kGroupValues / 16;  // a pixel's row of the group, in 32 bytes
        _mm256_storeu_si256(row + 0, _mm256_permute2x128_si256(even[0], even[1], 0x20));
        _mm256_storeu_si256(row + 1, _mm256_permute2x128_si256(even[2], even[3], 0x20));
        _mm256_storeu_si256(row + kRow, _mm256_permute2x128_si256(odd[0], odd[1], 0x20));
        _mm256_storeu_si256(row + kRow + 1, _mm256_permute2x128_si256(odd[2], odd[3], 0x20));
        _mm256_storeu_si256(row + 2 * kRow, _mm256_permute2x128_si256(even[0], even[1], 0x31));
        _mm256_storeu_si256(row + 2 * kRow + 1, _mm256_permute2x128_si256(even[2], even[3], 0x31));
        _mm256_storeu_si256(row + 3 * kRow, _mm256_permute2x128_si256(odd[0], odd[1], 0x31));
        _mm256_storeu_si256(row + 3 * kRow + 1, _mm256_permute2x128_si256(odd[2], odd[3], 0x31));
    }
    return b;
}

// Four pixels: lane by lane, two pixels' channels interleaved with their partners'.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i downFourAvx2(const std::int16_t* t0,
                                                                        const std::int16_t* t1,
                                                                        __m256i weights) {
    const __m256i round = _mm256_set1_epi32(8192);
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t0));
    const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t1));
    const __m256i lo = _mm256_srai_epi32(
        _mm256_add_epi32(_mm256_madd_epi16(_mm256_unpacklo_epi16(a, c), weights), round), 14);
    const __m256i hi = _mm256_srai_epi32(
        _mm256_add_epi32(_mm256_madd_epi16(_mm256_unpackhi_epi16(a, c), weights), round), 14);
    return _mm256_packs_epi32(lo, hi);
}

[[gnu::target("avx2")]] void downAvx2(const std::int16_t* columns, const std::int32_t* rows,
                                      int height, std::uint8_t* out, std::size_t outStride) {
    for (int y = 0; y < height; ++y, rows += 4, out += outStride) {
        const std::int16_t* t0 = columns + rows[0];
        const std::int16_t* t1 = columns + rows[1];
        const __m256i weights = _mm256_set1_epi32(rows[3]);
        for (int i = 0; i < kGroup / 8; ++i) {
            const __m256i bytes =
                _mm256_packus_epi16(downFourAvx2(t0 + i * 32, t1 + i * 32, weights),
                                    downFourAvx2(t0 + i * 32 + 16, t1 + i * 32 + 16, weights));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i * 32),
                                _mm256_permute4x64_epi64(bytes, _MM_SHUFFLE(3, 1, 2, 0)));
        }
    }
}

// The AVX-512 build: the same integer arithmetic on twice the values.
#define LIRVANE_PREVIEW_AVX512 gnu::target("avx512f,avx512bw")

// As acrossAvx2, eight pixels of each line at a time: each column's eight pixels (one 64-bit
// value each) turned into each line's eight columns by an 8 × 8 transposition.
[[LIRVANE_PREVIEW_AVX512]] int acrossAvx512(const std::uint8_t* const* line0,
                                            const std::uint8_t* const* line1, const int* weight,
                                            int count, std::int16_t* columns) {
    static_assert(kAcross == 8);
    // The masked forms: the plain ones pass an undefined vector through, which GCC 12 takes for
    // an uninitialised read.
    constexpr __mmask32 kAll = 0xFFFFFFFF;
    const __m512i pairLow = _mm512_setr_epi64(0, 1, 8, 9, 4, 5, 12, 13);
    const __m512i pairHigh = _mm512_setr_epi64(2, 3, 10, 11, 6, 7, 14, 15);
    const __m512i halfLow = _mm512_setr_epi64(0, 1, 2, 3, 8, 9, 10, 11);
    const __m512i halfHigh = _mm512_setr_epi64(4, 5, 6, 7, 12, 13, 14, 15);
    int b = 0;
    for (; b + 8 <= count; b += 8) {
        __m512i t[kAcross];
        for (int j = 0; j < kAcross; ++j) {
            const __m512i p0 = _mm512_maskz_cvtepu8_epi16(
                kAll, _mm256_loadu_si256(
                          reinterpret_cast<const __m256i*>(line0[j] + std::size_t(b) * 4)));
            const __m512i p1 = _mm512_maskz_cvtepu8_epi16(
                kAll, _mm256_loadu_si256(
                          reinterpret_cast<const __m256i*>(line1[j] + std::size_t(b) * 4)));
            t[j] = _mm512_add_epi16(_mm512_slli_epi16(p0, 7),
                                    _mm512_mullo_epi16(_mm512_sub_epi16(p1, p0),
                                                       _mm512_set1_epi16(std::int16_t(weight[j]))));
        }
        // Column j's pixel of line i is t[j]'s 64-bit value i; line i's row of the group holds
        // the columns' pixels in order.
        __m512i u[kAcross];  // pairs of columns: even lines in u[2k], odd in u[2k + 1]
        for (int k = 0; k < kAcross / 2; ++k) {
            u[2 * k] = _mm512_maskz_unpacklo_epi64(0xFF, t[2 * k], t[2 * k + 1]);
            u[2 * k + 1] = _mm512_maskz_unpackhi_epi64(0xFF, t[2 * k], t[2 * k + 1]);
        }
        // Four columns: lines {0, 4}, {2, 6} from the even halves, {1, 5}, {3, 7} from the odd.
        __m512i v[kAcross];
        for (int k = 0; k < 2; ++k) {
            for (int odd = 0; odd < 2; ++odd) {
                const __m512i a = u[4 * k + odd], c = u[4 * k + 2 + odd];
                v[4 * k + 2 * odd] = _mm512_permutex2var_epi64(a, pairLow, c);
                v[4 * k + 2 * odd + 1] = _mm512_permutex2var_epi64(a, pairHigh, c);
            }
        }
        // v[0..3]: columns 0-3 of lines {0,4}, {2,6}, {1,5}, {3,7}; v[4..7] columns 4-7.
        constexpr int kLineOf[4][2] = {{0, 4}, {2, 6}, {1, 5}, {3, 7}};
        std::int16_t* to = columns + std::size_t(b) * kGroupValues;
        for (int q = 0; q < 4; ++q) {
            _mm512_storeu_si512(to + std::size_t(kLineOf[q][0]) * kGroupValues,
                                _mm512_permutex2var_epi64(v[q], halfLow, v[4 + q]));
            _mm512_storeu_si512(to + std::size_t(kLineOf[q][1]) * kGroupValues,
                                _mm512_permutex2var_epi64(v[q], halfHigh, v[4 + q]));
        }
    }
    return b;
}

// Eight pixels: lane by lane, two pixels' channels interleaved with their partners'.
[[LIRVANE_PREVIEW_AVX512, gnu::always_inline]] inline __m512i downEightAvx512(
    const std::int16_t* t0, const std::int16_t* t1, __m512i weights) {
    const __m512i round = _mm512_set1_epi32(8192);
    const __m512i a = _mm512_loadu_si512(t0);
    const __m512i c = _mm512_loadu_si512(t1);
    // The masked forms, as in acrossAvx512.
    constexpr __mmask16 kAll = 0xFFFF;
    const __m512i lo = _mm512_maskz_srai_epi32(
        kAll, _mm512_add_epi32(_mm512_madd_epi16(_mm512_unpacklo_epi16(a, c), weights), round), 14);
    const __m512i hi = _mm512_maskz_srai_epi32(
        kAll, _mm512_add_epi32(_mm512_madd_epi16(_mm512_unpackhi_epi16(a, c), weights), round), 14);
    return _mm512_packs_epi32(lo, hi);
}

[[LIRVANE_PREVIEW_AVX512]] void downAvx512(const std::int16_t* columns, const std::int32_t* rows,
                                           int height, std::uint8_t* out, std::size_t outStride) {
    static_assert(kGroup == 16);
    // Packing two sets of words to bytes interleaves their lanes' 8-byte halves.
    const __m512i order = _mm512_setr_epi64(0, 2, 4, 6, 1, 3, 5, 7);
    for (int y = 0; y < height; ++y, rows += 4, out += outStride) {
        const std::int16_t* t0 = columns + rows[0];
        const std::int16_t* t1 = columns + rows[1];
        const __m512i weights = _mm512_set1_epi32(rows[3]);
        const __m512i bytes = _mm512_packus_epi16(downEightAvx512(t0, t1, weights),
                                                  downEightAvx512(t0 + 32, t1 + 32, weights));
        _mm512_storeu_si512(out, _mm512_maskz_permutexvar_epi64(0xFF, order, bytes));
    }
}

#endif

}  // namespace

void PreviewResampler::limitInstructions(Instructions widestAllowed) {
    widest.store(widestAllowed, std::memory_order_relaxed);
}

void PreviewResampler::prepare(const Shape& shape) {
    if (prepared_ && shape == shape_)
        return;
    shape_ = shape;
    prepared_ = true;
    const int alongAcross = shape.turned ? shape.frameHeight : shape.frameWidth;
    const int alongDown = shape.turned ? shape.frameWidth : shape.frameHeight;
    // Pixel centres: the picture's pixel i samples the region at (i + ½)·region/output, less
    // ½ for the frame's own centres; outside the frame the edge pixel is repeated.
    auto taps = [](Taps& t, int count, double start, double length, int size, bool reverse) {
        t.first.resize(std::size_t(count));
        t.second.resize(std::size_t(count));
        t.weight.resize(std::size_t(count));
        const double step = length / count;
        for (int i = 0; i < count; ++i) {
            const double at = std::clamp(start + (i + 0.5) * step - 0.5, 0.0, double(size - 1));
            int low = std::min(int(std::floor(at)), size - 1);
            int weight = int(std::lround((at - low) * 128));
            const int high = std::min(low + 1, size - 1);
            if (high == low)
                weight = 0;
            t.first[std::size_t(i)] = reverse ? size - 1 - low : low;
            t.second[std::size_t(i)] = reverse ? size - 1 - high : high;
            t.weight[std::size_t(i)] = std::int16_t(weight);
        }
    };
    taps(across_, shape.outputWidth, shape.regionX, shape.regionWidth, alongAcross,
         shape.reverseAcross);
    Taps down;
    taps(down, shape.outputHeight, shape.regionY, shape.regionHeight, alongDown, shape.reverseDown);
    const auto [low, high] = std::minmax_element(down.first.begin(), down.first.end());
    const auto [low2, high2] = std::minmax_element(down.second.begin(), down.second.end());
    downFirst_ = std::min(*low, *low2);
    downCount_ = std::max(*high, *high2) - downFirst_ + 1;
    rows_.resize(std::size_t(shape.outputHeight) * 4);
    for (std::size_t y = 0; y < std::size_t(shape.outputHeight); ++y) {
        const int w = down.weight[y];
        rows_[y * 4] = (down.first[y] - downFirst_) * std::int32_t(kGroupValues);
        rows_[y * 4 + 1] = (down.second[y] - downFirst_) * std::int32_t(kGroupValues);
        rows_[y * 4 + 2] = w;
        rows_[y * 4 + 3] = std::int32_t((unsigned(w) << 16) | unsigned(128 - w));
    }
    columns_.assign(std::size_t(downCount_) * kGroupValues, 0);
}

void PreviewResampler::resample(const std::uint8_t* frame, std::uint8_t* out) {
    resample(frame, out, 0, shape_.outputHeight);
}

void PreviewResampler::resample(const std::uint8_t* frame, std::uint8_t* out, int firstRow,
                                int endRow) {
    const Shape& s = shape_;
    firstRow = std::clamp(firstRow, 0, s.outputHeight);
    endRow = std::clamp(endRow, firstRow, s.outputHeight);
    if (firstRow == endRow)
        return;
    // The frame lines along the down axis those rows blend.
    int lowest = downCount_, highest = 0;
    for (int y = firstRow; y < endRow; ++y) {
        const std::int32_t* row = rows_.data() + std::size_t(y) * 4;
        lowest = std::min({lowest, int(row[0] / std::int32_t(kGroupValues)),
                           int(row[1] / std::int32_t(kGroupValues))});
        highest = std::max({highest, int(row[0] / std::int32_t(kGroupValues)),
                            int(row[1] / std::int32_t(kGroupValues))});
    }
    const int lines = highest - lowest + 1;
    const std::size_t acrossStep = s.turned ? std::size_t(s.frameWidth) * 4 : 4;
    const std::size_t downStep = s.turned ? 4 : std::size_t(s.frameWidth) * 4;
    const std::size_t outStride = std::size_t(s.outputWidth) * 4;
    std::int16_t* columns = columns_.data();
    std::int16_t* weighed = columns + std::size_t(lowest) * kGroupValues;
    const Instructions use = widest.load(std::memory_order_relaxed);
    (void)use;  // portable builds have nothing wider
#if defined(__SSE2__)
    const bool sse2 = use != Instructions::Portable;
    const bool avx2 = (use == Instructions::Avx2 || use == Instructions::Avx512) &&
                      graphics::CpuFeatures::hasAvx2();
    const bool avx512 = use == Instructions::Avx512 && graphics::CpuFeatures::hasAvx512();
#endif
    for (int x0 = 0; x0 < s.outputWidth; x0 += kGroup) {
        const int count = std::min(kGroup, s.outputWidth - x0);
        // Weighed across: the group's columns of frame pixels, each a blend of two lines of
        // the frame along the down axis (a short group repeats its last column).
        const std::uint8_t* line0[kGroup];
        const std::uint8_t* line1[kGroup];
        int weight[kGroup];
        for (int j = 0; j < kGroup; ++j) {
            const std::size_t at = std::size_t(x0 + std::min(j, count - 1));
            line0[j] = frame + std::size_t(across_.first[at]) * acrossStep +
                       std::size_t(downFirst_ + lowest) * downStep;
            line1[j] = frame + std::size_t(across_.second[at]) * acrossStep +
                       std::size_t(downFirst_ + lowest) * downStep;
            weight[j] = across_.weight[at];
        }
        for (int j0 = 0; j0 < kGroup; j0 += kAcross) {
            int done = 0;
#if defined(__SSE2__)
            if (downStep == 4 && avx512)
                done = acrossAvx512(line0 + j0, line1 + j0, weight + j0, lines, weighed + j0 * 4);
            else if (downStep == 4 && avx2)
                done = acrossAvx2(line0 + j0, line1 + j0, weight + j0, lines, weighed + j0 * 4);
            else if (downStep == 4 && sse2)
                done = acrossSse2(line0 + j0, line1 + j0, weight + j0, lines, weighed + j0 * 4);
#endif
            for (int j = j0; j < j0 + kAcross; ++j)
                acrossPortable(line0[j], line1[j], downStep, done, lines, weight[j],
                               weighed + j * 4);
        }
        // Weighed down: each picture row's pixels of the group from two of those lines.
        std::uint8_t* to = out + std::size_t(firstRow) * outStride + std::size_t(x0) * 4;
        const std::int32_t* rows = rows_.data() + std::size_t(firstRow) * 4;
        const int height = endRow - firstRow;
#if defined(__SSE2__)
        if (sse2 && count == kGroup) {
            if (avx512)
                downAvx512(columns, rows, height, to, outStride);
            else if (avx2)
                downAvx2(columns, rows, height, to, outStride);
            else
                downSse2(columns, rows, height, to, outStride);
            continue;
        }
#endif
        downPortable(columns, rows, height, count, to, outStride);
    }
}

}  // namespace ui

#include "platform/gpu/TextureOps.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/gpu/Kernel.h"
#include "platform/gpu/KernelPool.h"
#include "platform/gpu/KernelWidth.h"
#include "platform/gpu/Texture.h"
#include "platform/gpu/TexturePool.h"
#include "platform/graphics/CpuFeatures.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#ifdef LIRVANE_FLOAT_AVX512_BUILD
#include <immintrin.h>
#endif

namespace gpu::TextureOps {

std::shared_ptr<Texture> rotated(const std::shared_ptr<Texture>& source,
                                 GPUImageRotationMode mode) {
    if (!source || mode == kGPUImageNoRotation)
        return source;
    const int w = source->width();
    const int h = source->height();
    const bool swap = GPUImageRotationSwapsWidthAndHeight(mode);
    const int ow = swap ? h : w;
    const int oh = swap ? w : h;
    auto out = TexturePool::shared().acquire(ow, oh);
    const Texture& in = *source;
    Texture& dst = *out;
    KernelPool::shared().parallelRows(oh, ow, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            for (int x = 0; x < ow; ++x) {
                int sx = x;
                int sy = y;
                switch (mode) {
                    case kGPUImageRotateLeft:
                        sx = w - 1 - y;
                        sy = x;
                        break;
                    case kGPUImageRotateRight:
                        sx = y;
                        sy = h - 1 - x;
                        break;
                    case kGPUImageFlipVertical:
                        sy = h - 1 - y;
                        break;
                    case kGPUImageFlipHorizonal:
                        sx = w - 1 - x;
                        break;
                    case kGPUImageRotateRightFlipVertical:
                        sx = w - 1 - y;
                        sy = h - 1 - x;
                        break;
                    case kGPUImageRotateRightFlipHorizontal:
                        sx = y;
                        sy = x;
                        break;
                    case kGPUImageRotate180:
                        sx = w - 1 - x;
                        sy = h - 1 - y;
                        break;
                    default:
                        break;
                }
                std::memcpy(dst.pixel(x, y), in.pixel(sx, sy), 4);
            }
        }
    });
    return out;
}

void generateMipmaps(Texture& texture) {
    std::vector<std::shared_ptr<Texture>> levels;
    const Texture* above = &texture;
    while (above->width() > 1 || above->height() > 1) {
        const int w = std::max(1, above->width() / 2);
        const int h = std::max(1, above->height() / 2);
        auto level = std::make_shared<Texture>(w, h, Texture::Uninitialised{});
        const Texture& a = *above;
        for (int y = 0; y < h; ++y) {
            const int y0 = std::min(2 * y, a.height() - 1);
            const int y1 = std::min(2 * y + 1, a.height() - 1);
            for (int x = 0; x < w; ++x) {
                const int x0 = std::min(2 * x, a.width() - 1);
                const int x1 = std::min(2 * x + 1, a.width() - 1);
                for (int k = 0; k < 4; ++k) {
                    int sum = a.pixel(x0, y0)[k] + a.pixel(x1, y0)[k] + a.pixel(x0, y1)[k] +
                              a.pixel(x1, y1)[k];
                    level->pixel(x, y)[k] = static_cast<std::uint8_t>((sum + 2) / 4);
                }
            }
        }
        levels.push_back(level);
        above = levels.back().get();
    }
    texture.setMipmaps(std::move(levels));
}

namespace {

// Where a sample at `position` (0 to 1) of an axis of `outLength` texels falls on an axis of
// `inLength`: the two texels and the weight of the second, as kernel::sampleBilinear takes them.
struct ResampleTap {
    int first;
    int second;
    float weight;
};

ResampleTap tapAt(int index, int outLength, int inLength) {
    const float position = (static_cast<float>(index) + 0.5f) / static_cast<float>(outLength);
    float at = position * static_cast<float>(inLength) - 0.5f;
    if (!(at >= -1.0f))
        at = -1.0f;
    at = std::min(at, static_cast<float>(inLength));
    const float floor = std::floor(at);
    return {std::clamp(static_cast<int>(floor), 0, inLength - 1),
            std::clamp(static_cast<int>(floor) + 1, 0, inLength - 1), at - floor};
}

// Source row y drawn across the target's columns: the first half of kernel::sampleBilinear's
// arithmetic (the mix between a sample's two columns), per channel, 0 to 255.
void acrossRow(const Texture& in, int y, const std::vector<ResampleTap>& columns, float* out) {
    const std::uint8_t* row = in.row(y);
    for (std::size_t x = 0; x < columns.size(); ++x) {
        const ResampleTap& column = columns[x];
        const std::uint8_t* p0 = row + std::size_t(column.first) * 4;
        const std::uint8_t* p1 = row + std::size_t(column.second) * 4;
        const float fx = column.weight;
#if defined(__SSE2__)
        const auto load = [](const std::uint8_t* at) {
            std::int32_t word;
            std::memcpy(&word, at, 4);
            const __m128i zero = _mm_setzero_si128();
            return _mm_cvtepi32_ps(
                _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(word), zero), zero));
        };
        const __m128 q0 = load(p0), q1 = load(p1);
        _mm_storeu_ps(out + x * 4, _mm_add_ps(q0, _mm_mul_ps(_mm_sub_ps(q1, q0), _mm_set1_ps(fx))));
#else
        for (int k = 0; k < 4; ++k)
            out[x * 4 + k] = p0[k] + (p1[k] - p0[k]) * fx;
#endif
    }
}

// The columns as the wide build reads them: each one's two pixels as byte offsets in a row,
// and its weight once for each channel.
struct WideColumns {
    std::vector<std::int32_t> first, second;
    std::vector<float> weights;
};

WideColumns wideColumns(const std::vector<ResampleTap>& taps) {
    WideColumns wide;
    wide.first.reserve(taps.size());
    wide.second.reserve(taps.size());
    wide.weights.resize(taps.size() * 4);
    for (std::size_t x = 0; x < taps.size(); ++x) {
        wide.first.push_back(taps[x].first * 4);
        wide.second.push_back(taps[x].second * 4);
        std::fill_n(wide.weights.begin() + std::ptrdiff_t(x * 4), 4, taps[x].weight);
    }
    return wide;
}

#ifdef LIRVANE_FLOAT_AVX512_BUILD
// Sixteen bytes as floats. The masked forms: the plain ones pass an undefined vector through,
// which GCC 12 takes for an uninitialised read.
[[LIRVANE_FLOAT_AVX512, gnu::always_inline]] inline __m512 widenedAvx512(__m128i bytes) {
    constexpr __mmask16 kAll = 0xFFFF;  // every lane
    return _mm512_maskz_cvtepi32_ps(kAll, _mm512_maskz_cvtepu8_epi32(kAll, bytes));
}

// The target pixels 4Q to 4Q + 3 of sixteen gathered pairs.
template <int Q>
[[LIRVANE_FLOAT_AVX512, gnu::always_inline]] inline void acrossFourAvx512(__m512i p0, __m512i p1,
                                                                          const float* weights,
                                                                          float* out) {
    const __m512 q0 = widenedAvx512(_mm512_maskz_extracti32x4_epi32(0xF, p0, Q));
    const __m512 q1 = widenedAvx512(_mm512_maskz_extracti32x4_epi32(0xF, p1, Q));
    const __m512 fx = _mm512_loadu_ps(weights + 16 * Q);
    _mm512_storeu_ps(out + 16 * Q, _mm512_add_ps(q0, _mm512_mul_ps(_mm512_sub_ps(q1, q0), fx)));
}

// acrossRow sixteen target pixels at a time, their pixels gathered, with the same float
// operations on each channel.
[[LIRVANE_FLOAT_AVX512]] void acrossRowAvx512(const Texture& in, int y,
                                              const std::vector<ResampleTap>& columns,
                                              const WideColumns& wide, float* out) {
    const std::uint8_t* row = in.row(y);
    const std::size_t n = columns.size();
    // The masked forms throughout, as in widenedAvx512.
    constexpr __mmask16 kAll = 0xFFFF;
    std::size_t x = 0;
    for (; x + 16 <= n; x += 16) {
        const __m512i first = _mm512_loadu_si512(wide.first.data() + x);
        const __m512i second = _mm512_loadu_si512(wide.second.data() + x);
        const __m512i p0 = _mm512_mask_i32gather_epi32(_mm512_setzero_si512(), kAll, first, row, 1);
        const __m512i p1 =
            _mm512_mask_i32gather_epi32(_mm512_setzero_si512(), kAll, second, row, 1);
        const float* weights = wide.weights.data() + x * 4;
        float* to = out + x * 4;
        acrossFourAvx512<0>(p0, p1, weights, to);
        acrossFourAvx512<1>(p0, p1, weights, to);
        acrossFourAvx512<2>(p0, p1, weights, to);
        acrossFourAvx512<3>(p0, p1, weights, to);
    }
    for (; x < n; ++x) {
        const std::uint8_t* p0 = row + std::size_t(columns[x].first) * 4;
        const std::uint8_t* p1 = row + std::size_t(columns[x].second) * 4;
        for (int k = 0; k < 4; ++k)
            out[x * 4 + k] = p0[k] + (p1[k] - p0[k]) * columns[x].weight;
    }
}
#endif

// The rows a band draws across, two at a time: a target row takes two source rows, and the
// next target row mostly the same ones or the next, so each is drawn across once, not once for
// every target row that samples it.
class AcrossRows {
  public:
    // `wide`: the columns as the wide build reads them, empty where it does not draw.
    AcrossRows(const Texture& in, const std::vector<ResampleTap>& columns, const WideColumns& wide)
        : in_(in), columns_(columns), wide_(wide) {}
    const float* row(int y) {
        for (int slot = 0; slot < 2; ++slot) {
            if (rows_[slot] == y) {
                last_ = slot;
                return values_[slot].data();
            }
        }
        last_ ^= 1;  // the slot not used last
        auto& values = values_[last_];
        values.resize(columns_.size() * 4);
#ifdef LIRVANE_FLOAT_AVX512_BUILD
        if (!wide_.weights.empty()) {
            acrossRowAvx512(in_, y, columns_, wide_, values.data());
            rows_[last_] = y;
            return values.data();
        }
#endif
        acrossRow(in_, y, columns_, values.data());
        rows_[last_] = y;
        return values.data();
    }

  private:
    const Texture& in_;
    const std::vector<ResampleTap>& columns_;
    const WideColumns& wide_;
    int rows_[2] = {-1, -1};
    std::vector<float> values_[2];
    int last_ = 1;
};

// acc = (accumulate ? acc : 0) + (top + (bottom − top) × fy) / 255 × weight over n values: the
// second half of the sample, weighted. Every build does the same float operations, unfused.
void downRowBase(const float* top, const float* bottom, float fy, float weight, bool accumulate,
                 float* acc, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        const float c = (top[i] + (bottom[i] - top[i]) * fy) * kernel::kInv255;
        acc[i] = (accumulate ? acc[i] : 0.0f) + c * weight;
    }
}

void packRowBase(const float* acc, std::uint8_t* d, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        d[i] = kernel::pack(acc[i]);
}

#ifdef LIRVANE_FLOAT_AVX512_BUILD
[[LIRVANE_FLOAT_AVX512]] void downRowAvx512(const float* top, const float* bottom, float fy,
                                            float weight, bool accumulate, float* acc,
                                            std::size_t n) {
    const __m512 across = _mm512_set1_ps(fy);
    const __m512 scale = _mm512_set1_ps(kernel::kInv255);
    const __m512 w = _mm512_set1_ps(weight);
    for (std::size_t i = 0; i < n; i += 16) {
        const __mmask16 m = n - i >= 16 ? __mmask16(0xFFFF) : __mmask16((1u << (n - i)) - 1);
        const __m512 t = _mm512_maskz_loadu_ps(m, top + i);
        const __m512 b = _mm512_maskz_loadu_ps(m, bottom + i);
        const __m512 c =
            _mm512_mul_ps(_mm512_add_ps(t, _mm512_mul_ps(_mm512_sub_ps(b, t), across)), scale);
        const __m512 base = accumulate ? _mm512_maskz_loadu_ps(m, acc + i) : _mm512_setzero_ps();
        _mm512_mask_storeu_ps(acc + i, m, _mm512_add_ps(base, _mm512_mul_ps(c, w)));
    }
}

// kernel::pack on sixteen values: max(0, v) is 0 for a NaN as std::max gives it.
[[LIRVANE_FLOAT_AVX512]] void packRowAvx512(const float* acc, std::uint8_t* d, std::size_t n) {
    const __m512 full = _mm512_set1_ps(255.0f);
    const __m512 half = _mm512_set1_ps(0.5f);
    const __m512 zero = _mm512_setzero_ps();
    for (std::size_t i = 0; i < n; i += 16) {
        const __mmask16 m = n - i >= 16 ? __mmask16(0xFFFF) : __mmask16((1u << (n - i)) - 1);
        __m512 v = _mm512_add_ps(_mm512_mul_ps(_mm512_maskz_loadu_ps(m, acc + i), full), half);
        // The masked forms: the plain ones pass an undefined vector through, which GCC 12
        // takes for an uninitialised read.
        v = _mm512_maskz_min_ps(m, _mm512_maskz_max_ps(m, v, zero), full);
        _mm_mask_storeu_epi8(d + i, m,
                             _mm512_maskz_cvtepi32_epi8(m, _mm512_maskz_cvttps_epi32(m, v)));
    }
}
#endif

#ifdef LIRVANE_FLOAT_AVX512_BUILD
// downRowAvx512 with a weight of 1 and nothing accumulated, then packRowAvx512, in one pass: a
// sample from one level needs no sum in between. The same float operations: 0 + c × 1 is c.
[[LIRVANE_FLOAT_AVX512]] void downPackRowAvx512(const float* top, const float* bottom, float fy,
                                                std::uint8_t* d, std::size_t n) {
    const __m512 across = _mm512_set1_ps(fy);
    const __m512 scale = _mm512_set1_ps(kernel::kInv255);
    const __m512 full = _mm512_set1_ps(255.0f);
    const __m512 half = _mm512_set1_ps(0.5f);
    const __m512 zero = _mm512_setzero_ps();
    for (std::size_t i = 0; i < n; i += 16) {
        const __mmask16 m = n - i >= 16 ? __mmask16(0xFFFF) : __mmask16((1u << (n - i)) - 1);
        const __m512 t = _mm512_maskz_loadu_ps(m, top + i);
        const __m512 b = _mm512_maskz_loadu_ps(m, bottom + i);
        const __m512 c =
            _mm512_mul_ps(_mm512_add_ps(t, _mm512_mul_ps(_mm512_sub_ps(b, t), across)), scale);
        __m512 v = _mm512_add_ps(_mm512_mul_ps(c, full), half);
        v = _mm512_maskz_min_ps(m, _mm512_maskz_max_ps(m, v, zero), full);
        _mm_mask_storeu_epi8(d + i, m,
                             _mm512_maskz_cvtepi32_epi8(m, _mm512_maskz_cvttps_epi32(m, v)));
    }
}
#endif

// A sample whose weights on both axes are whole sixteenths, as on a picture enlarged two or
// four times, in whole numbers. Every step of the float arithmetic is then exact: the mix
// between two columns is a number of sixteenths of a level, the mix between two rows a number
// of 256ths, and packing that value over 255 rounds it half up, as (v + 128) >> 8 does. The
// same bytes, at a fraction of the work.
struct FixedTap {
    int first;
    int second;
    std::uint16_t weight;  // of the second, in sixteenths
};

std::optional<std::vector<FixedTap>> inSixteenths(const std::vector<ResampleTap>& taps) {
    std::vector<FixedTap> fixed;
    fixed.reserve(taps.size());
    for (const ResampleTap& tap : taps) {
        const float sixteenths = tap.weight * 16.0f;
        if (!(sixteenths >= 0.0f && sixteenths <= 16.0f) || sixteenths != std::floor(sixteenths))
            return std::nullopt;
        fixed.push_back({tap.first, tap.second, static_cast<std::uint16_t>(sixteenths)});
    }
    return fixed;
}

// Source row y across the target's columns, in sixteenths of a level (at most 4080).
void acrossRowFixed(const std::uint8_t* row, const std::vector<FixedTap>& columns,
                    std::uint16_t* out) {
    for (std::size_t x = 0; x < columns.size(); ++x) {
        const std::uint8_t* p0 = row + std::size_t(columns[x].first) * 4;
        const std::uint8_t* p1 = row + std::size_t(columns[x].second) * 4;
        const unsigned w = columns[x].weight;
        const unsigned a = 16u - w;
        for (int k = 0; k < 4; ++k)
            out[x * 4 + k] = static_cast<std::uint16_t>(p0[k] * a + p1[k] * w);
    }
}

// Two source rows in sixteenths mixed by a row weight in sixteenths, rounded to a level. The
// sum is at most 4080 × 16 = 65280, so sixteen bits hold it and its rounding term.
void downRowFixed(const std::uint16_t* top, const std::uint16_t* bottom, unsigned weight,
                  std::uint8_t* d, std::size_t n) {
    const unsigned a = 16u - weight;
    for (std::size_t i = 0; i < n; ++i)
        d[i] = static_cast<std::uint8_t>((top[i] * a + bottom[i] * weight + 128u) >> 8);
}

#ifdef LIRVANE_FLOAT_AVX512_BUILD
// downRowFixed thirty-two values at a time, in sixteen-bit lanes.
[[LIRVANE_FLOAT_AVX512]] void downRowFixedAvx512(const std::uint16_t* top,
                                                 const std::uint16_t* bottom, unsigned weight,
                                                 std::uint8_t* d, std::size_t n) {
    const __m512i a = _mm512_set1_epi16(static_cast<short>(16u - weight));
    const __m512i w = _mm512_set1_epi16(static_cast<short>(weight));
    const __m512i round = _mm512_set1_epi16(128);
    for (std::size_t i = 0; i < n; i += 32) {
        const __mmask32 m = n - i >= 32 ? __mmask32(0xFFFFFFFFu) : __mmask32((1u << (n - i)) - 1);
        const __m512i t = _mm512_maskz_loadu_epi16(m, top + i);
        const __m512i b = _mm512_maskz_loadu_epi16(m, bottom + i);
        const __m512i v = _mm512_add_epi16(
            _mm512_add_epi16(_mm512_mullo_epi16(t, a), _mm512_mullo_epi16(b, w)), round);
        // The masked form: the plain one passes an undefined vector through, which GCC 12 takes
        // for an uninitialised read.
        _mm256_mask_storeu_epi8(d + i, m, _mm512_maskz_cvtepi16_epi8(m, _mm512_srli_epi16(v, 8)));
    }
}
#endif

#ifdef LIRVANE_FLOAT_AVX512_BUILD
// Where sixteen target columns read their pixels: when every pixel they read lies among sixteen
// in a row (as wherever the picture is enlarged), the first of those as a byte offset and which
// of the sixteen there are; else a `first` of -1, and the pixels are gathered one by one.
struct NearbyPixels {
    std::int32_t first = -1;
    std::uint16_t span = 0;
};

// For each whole block of sixteen columns, from their pixels' byte offsets: the same for every
// row, so found once per picture rather than once per row.
std::vector<NearbyPixels> nearbyPixels(const std::vector<std::int32_t>& first,
                                       const std::vector<std::int32_t>& second) {
    std::vector<NearbyPixels> blocks;
    for (std::size_t x = 0; x + 16 <= first.size(); x += 16) {
        int lo = first[x], hi = second[x];
        for (std::size_t k = x; k < x + 16; ++k) {
            lo = std::min({lo, first[k], second[k]});
            hi = std::max({hi, first[k], second[k]});
        }
        NearbyPixels block;
        if (hi - lo < 64) {
            block.first = lo;
            block.span = static_cast<std::uint16_t>((1u << ((hi - lo) / 4 + 1)) - 1);
        }
        blocks.push_back(block);
    }
    return blocks;
}

// acrossRowFixed sixteen target pixels at a time, their pixels gathered. `first` and `second`:
// each column's two pixels as byte offsets in a row; `blocks`: nearbyPixels of those; `weights`:
// each column's weight once for each channel.
[[LIRVANE_FLOAT_AVX512]] void acrossRowFixedAvx512(
    const std::uint8_t* row, const std::vector<FixedTap>& columns, const std::int32_t* first,
    const std::int32_t* second, const NearbyPixels* blocks, const std::uint16_t* weights,
    std::uint16_t* out) {
    // The masked forms throughout, as in widenedAvx512.
    constexpr __mmask16 kAll = 0xFFFF;
    constexpr __mmask32 kAll32 = 0xFFFFFFFFu;
    const __m512i sixteen = _mm512_set1_epi16(16);
    const std::size_t n = columns.size();
    std::size_t x = 0;
    for (; x + 16 <= n; x += 16) {
        const __m512i firsts = _mm512_loadu_si512(first + x);
        const __m512i seconds = _mm512_loadu_si512(second + x);
        const NearbyPixels& block = blocks[x / 16];
        __m512i p0, p1;
        if (block.first >= 0) {
            // One load of the pixels the sixteen columns read and two shuffles instead of two
            // gathers.
            const __m512i pixels =
                _mm512_maskz_loadu_epi32(static_cast<__mmask16>(block.span), row + block.first);
            const __m512i base = _mm512_set1_epi32(block.first);
            p0 = _mm512_maskz_permutexvar_epi32(
                kAll, _mm512_maskz_srli_epi32(kAll, _mm512_sub_epi32(firsts, base), 2), pixels);
            p1 = _mm512_maskz_permutexvar_epi32(
                kAll, _mm512_maskz_srli_epi32(kAll, _mm512_sub_epi32(seconds, base), 2), pixels);
        } else {
            p0 = _mm512_mask_i32gather_epi32(_mm512_setzero_si512(), kAll, firsts, row, 1);
            p1 = _mm512_mask_i32gather_epi32(_mm512_setzero_si512(), kAll, seconds, row, 1);
        }
        for (int half = 0; half < 2; ++half) {
            const __m256i b0 = half == 0 ? _mm512_maskz_extracti64x4_epi64(0xF, p0, 0)
                                         : _mm512_maskz_extracti64x4_epi64(0xF, p0, 1);
            const __m256i b1 = half == 0 ? _mm512_maskz_extracti64x4_epi64(0xF, p1, 0)
                                         : _mm512_maskz_extracti64x4_epi64(0xF, p1, 1);
            const __m512i w = _mm512_loadu_si512(weights + x * 4 + std::size_t(half) * 32);
            const __m512i a = _mm512_sub_epi16(sixteen, w);
            const __m512i v =
                _mm512_add_epi16(_mm512_mullo_epi16(_mm512_maskz_cvtepu8_epi16(kAll32, b0), a),
                                 _mm512_mullo_epi16(_mm512_maskz_cvtepu8_epi16(kAll32, b1), w));
            _mm512_storeu_si512(out + x * 4 + std::size_t(half) * 32, v);
        }
    }
    for (; x < n; ++x) {
        const std::uint8_t* p0 = row + std::size_t(columns[x].first) * 4;
        const std::uint8_t* p1 = row + std::size_t(columns[x].second) * 4;
        const unsigned w = columns[x].weight;
        for (int k = 0; k < 4; ++k)
            out[x * 4 + k] = static_cast<std::uint16_t>(p0[k] * (16u - w) + p1[k] * w);
    }
}
#endif

std::shared_ptr<Texture> resampledFixed(const Texture& in, const std::shared_ptr<Texture>& out,
                                        const std::vector<FixedTap>& columns,
                                        const std::vector<FixedTap>& rows) {
    Texture& target = *out;
    const std::size_t values = columns.size() * 4;
    auto downRow = downRowFixed;
    // The columns as the wide build reads them, empty where it does not.
    std::vector<std::int32_t> firsts, seconds;
    std::vector<std::uint16_t> weights;
#ifdef LIRVANE_FLOAT_AVX512_BUILD
    std::vector<NearbyPixels> blocks;
    if (kernel::kernelWidthLimit() >= kernel::KernelWidth::Avx512 &&
        graphics::CpuFeatures::hasAvx512()) {
        downRow = downRowFixedAvx512;
        for (const FixedTap& column : columns) {
            firsts.push_back(column.first * 4);
            seconds.push_back(column.second * 4);
            weights.insert(weights.end(), 4, column.weight);
        }
        blocks = nearbyPixels(firsts, seconds);
    }
#endif
    const auto across = [&](int y, std::uint16_t* to) {
#ifdef LIRVANE_FLOAT_AVX512_BUILD
        if (!weights.empty()) {
            acrossRowFixedAvx512(in.row(y), columns, firsts.data(), seconds.data(), blocks.data(),
                                 weights.data(), to);
            return;
        }
#endif
        acrossRowFixed(in.row(y), columns, to);
    };
    KernelPool::shared().parallelRows(target.height(), long(values), [&](int y0, int y1) {
        // The two source rows last drawn across: the next target row mostly takes the same.
        std::vector<std::uint16_t> sums[2] = {std::vector<std::uint16_t>(values),
                                              std::vector<std::uint16_t>(values)};
        int drawn[2] = {-1, -1};
        int last = 1;
        auto rowAt = [&](int y) -> const std::uint16_t* {
            for (int slot = 0; slot < 2; ++slot) {
                if (drawn[slot] == y) {
                    last = slot;
                    return sums[slot].data();
                }
            }
            last ^= 1;
            across(y, sums[last].data());
            drawn[last] = y;
            return sums[last].data();
        };
        for (int y = y0; y < y1; ++y) {
            const FixedTap& row = rows[std::size_t(y)];
            const std::uint16_t* top = rowAt(row.first);
            downRow(top, rowAt(row.second), row.weight, target.row(y), values);
        }
    });
    return out;
}

std::vector<ResampleTap> columnTaps(const Texture& in, int width) {
    std::vector<ResampleTap> taps(static_cast<std::size_t>(width));
    for (int x = 0; x < width; ++x)
        taps[std::size_t(x)] = tapAt(x, width, in.width());
    return taps;
}

}  // namespace

std::shared_ptr<Texture> resampled(const std::shared_ptr<Texture>& source, int width, int height) {
    if (!source)
        return source;
    if (source->width() == width && source->height() == height)
        return source;
    auto out = TexturePool::shared().acquire(width, height);
    const auto& mips = source->mipmaps();
    const double scale =
        std::max(double(source->width()) / width, double(source->height()) / height);
    // Trilinear when made smaller with mipmaps: the level of detail is log2 of the
    // minification, between two levels.
    const Texture* first = source.get();
    const Texture* second = nullptr;
    float secondWeight = 0.0f;
    if (!mips.empty() && scale > 1.0) {
        const double lod = std::min(std::log2(scale), double(mips.size()));
        const int l0 = static_cast<int>(std::floor(lod));
        secondWeight = static_cast<float>(lod - l0);
        first = l0 == 0 ? source.get() : mips[l0 - 1].get();
        if (secondWeight > 0.0f && l0 < static_cast<int>(mips.size()))
            second = mips[l0].get();
    }
    // Each pixel on its own, so the rows split across the pool give the same bytes.
    Texture& target = *out;
    const std::vector<ResampleTap> firstColumns = columnTaps(*first, width);
    if (!second) {
        std::vector<ResampleTap> rowTaps(static_cast<std::size_t>(height));
        for (int y = 0; y < height; ++y)
            rowTaps[std::size_t(y)] = tapAt(y, height, first->height());
        auto columns = inSixteenths(firstColumns);
        auto rows = columns ? inSixteenths(rowTaps) : std::nullopt;
        if (columns && rows)
            return resampledFixed(*first, out, *columns, *rows);
    }
    const std::vector<ResampleTap> secondColumns =
        second ? columnTaps(*second, width) : std::vector<ResampleTap>();
    auto downRow = downRowBase;
    auto packRow = packRowBase;
    void (*downPackRow)(const float*, const float*, float, std::uint8_t*, std::size_t) = nullptr;
    // Empty where the rows are drawn across one pixel at a time.
    WideColumns firstWide, secondWide;
#ifdef LIRVANE_FLOAT_AVX512_BUILD
    if (kernel::kernelWidthLimit() >= kernel::KernelWidth::Avx512 &&
        graphics::CpuFeatures::hasAvx512()) {
        downRow = downRowAvx512;
        packRow = packRowAvx512;
        downPackRow = downPackRowAvx512;
        firstWide = wideColumns(firstColumns);
        secondWide = wideColumns(secondColumns);
    }
#endif
    const std::size_t values = std::size_t(width) * 4;
    KernelPool::shared().parallelRows(height, long(width) * 4, [&](int y0, int y1) {
        AcrossRows firstRows(*first, firstColumns, firstWide);
        std::optional<AcrossRows> secondRows;
        if (second)
            secondRows.emplace(*second, secondColumns, secondWide);
        std::vector<float> acc(values);
        for (int y = y0; y < y1; ++y) {
            const ResampleTap row = tapAt(y, target.height(), first->height());
            const float* top = firstRows.row(row.first);
            if (!second && downPackRow) {
                downPackRow(top, firstRows.row(row.second), row.weight, target.row(y), values);
                continue;
            }
            downRow(top, firstRows.row(row.second), row.weight, second ? 1.0f - secondWeight : 1.0f,
                    false, acc.data(), values);
            if (second) {
                const ResampleTap other = tapAt(y, target.height(), second->height());
                const float* upper = secondRows->row(other.first);
                downRow(upper, secondRows->row(other.second), other.weight, secondWeight, true,
                        acc.data(), values);
            }
            packRow(acc.data(), target.row(y), values);
        }
    });
    return out;
}

}  // namespace gpu::TextureOps

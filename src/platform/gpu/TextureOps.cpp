#include "platform/gpu/TextureOps.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/gpu/Kernel.h"
#include "platform/gpu/KernelPool.h"
#include "platform/gpu/Texture.h"
#include "platform/gpu/TexturePool.h"

#if defined(__SSE2__)
#include <emmintrin.h>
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

// Row y of `in` drawn bilinearly over `out`'s size into `acc` (one row of samples), weighted:
// kernel::sampleBilinear's arithmetic, with the columns' taps worked out once.
void drawBilinearRow(const Texture& in, const Texture& out, const std::vector<ResampleTap>& columns,
                     int y, float weight, bool accumulate, float* acc) {
    const ResampleTap row = tapAt(y, out.height(), in.height());
    const std::uint8_t* upper = in.row(row.first);
    const std::uint8_t* lower = in.row(row.second);
    const float fy = row.weight;
    for (std::size_t x = 0; x < columns.size(); ++x) {
        const ResampleTap& column = columns[x];
        const std::uint8_t* p00 = upper + std::size_t(column.first) * 4;
        const std::uint8_t* p10 = upper + std::size_t(column.second) * 4;
        const std::uint8_t* p01 = lower + std::size_t(column.first) * 4;
        const std::uint8_t* p11 = lower + std::size_t(column.second) * 4;
        const float fx = column.weight;
        float* a = acc + x * 4;
#if defined(__SSE2__)
        // The four samples side by side, each step the same rounding as one at a time.
        const auto load = [](const std::uint8_t* at) {
            std::int32_t word;
            std::memcpy(&word, at, 4);
            const __m128i zero = _mm_setzero_si128();
            return _mm_cvtepi32_ps(
                _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(word), zero), zero));
        };
        const __m128 q00 = load(p00), q10 = load(p10), q01 = load(p01), q11 = load(p11);
        const __m128 across = _mm_set1_ps(fx);
        const __m128 top = _mm_add_ps(q00, _mm_mul_ps(_mm_sub_ps(q10, q00), across));
        const __m128 bottom = _mm_add_ps(q01, _mm_mul_ps(_mm_sub_ps(q11, q01), across));
        const __m128 c =
            _mm_mul_ps(_mm_add_ps(top, _mm_mul_ps(_mm_sub_ps(bottom, top), _mm_set1_ps(fy))),
                       _mm_set1_ps(kernel::kInv255));
        const __m128 base = accumulate ? _mm_loadu_ps(a) : _mm_setzero_ps();
        _mm_storeu_ps(a, _mm_add_ps(base, _mm_mul_ps(c, _mm_set1_ps(weight))));
#else
        for (int k = 0; k < 4; ++k) {
            const float top = p00[k] + (p10[k] - p00[k]) * fx;
            const float bottom = p01[k] + (p11[k] - p01[k]) * fx;
            const float c = (top + (bottom - top) * fy) * kernel::kInv255;
            if (!accumulate)
                a[k] = 0.0f;
            a[k] += c * weight;
        }
#endif
    }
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
    const std::vector<ResampleTap> secondColumns =
        second ? columnTaps(*second, width) : std::vector<ResampleTap>();
    KernelPool::shared().parallelRows(height, long(width) * 4, [&](int y0, int y1) {
        std::vector<float> acc(static_cast<std::size_t>(width) * 4);
        for (int y = y0; y < y1; ++y) {
            drawBilinearRow(*first, target, firstColumns, y, second ? 1.0f - secondWeight : 1.0f,
                            false, acc.data());
            if (second)
                drawBilinearRow(*second, target, secondColumns, y, secondWeight, true, acc.data());
            std::uint8_t* d = target.row(y);
            for (std::size_t i = 0; i < acc.size(); ++i)
                d[i] = kernel::pack(acc[i]);
        }
    });
    return out;
}

}  // namespace gpu::TextureOps

/*
 * Composites one sprite at many places and opacities onto a transparent layer. The sprite is
 * premultiplied once and then only read; the pool's bands each clear their own rows and draw the
 * slice of every stamp that falls within them. Bands write disjoint rows and walk the stamps in
 * list order, so overlaps come out the same however the rows are cut.
 */
#include "platform/gpu/SpriteStamps.h"

#include <algorithm>
#include <cstring>

#include "platform/gpu/KernelPool.h"
#include "platform/gpu/KernelWidth.h"
#include "platform/gpu/Texture.h"
#include "platform/gpu/TexturePool.h"
#include "platform/graphics/CpuFeatures.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/PixelConversion.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define LIRVANE_STAMPS_X86 1
#endif

namespace gpu {

namespace {

// x × y / 255 rounded to nearest, as pixman multiplies bytes.
inline std::uint32_t stampMultiply(std::uint32_t x, std::uint32_t y) {
    // For 100 × 129 (50.59 after the division), t is 13028, and (13028 + 50) >> 8 gives 51.
    const std::uint32_t t = x * y + 0x80;
    return (t + (t >> 8)) >> 8;
}

// d = s × m + d × (255 − alpha of s × m), per channel, the sum saturated: "over" through a
// solid mask of alpha m.
void stampRowBase(const std::uint8_t* s, std::uint8_t* d, int pixels, std::uint32_t m) {
    for (int x = 0; x < pixels; ++x, s += 4, d += 4) {
        std::uint32_t c[4];
        for (int k = 0; k < 4; ++k)
            c[k] = stampMultiply(s[k], m);
        // Taken from the alpha already scaled by m. An opaque white pixel at m = 128 gives c = 128
        // and inverse 127, so a layer value of 200 becomes 128 + 100 = 228.
        const std::uint32_t inverse = 255 - c[3];
        for (int k = 0; k < 4; ++k)
            d[k] = std::uint8_t(std::min<std::uint32_t>(255, c[k] + stampMultiply(d[k], inverse)));
    }
}

#ifdef LIRVANE_STAMPS_X86

// The same on sixteen 16-bit lanes: x × y + 0x80 fits, and its high half times 0x101 is the
// rounding above.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i stampMultiplyAvx2(__m256i x, __m256i y) {
    // The largest sum, 255 × 255 + 128 = 65153, fits only as unsigned, hence the unsigned high
    // multiply.
    return _mm256_mulhi_epu16(_mm256_add_epi16(_mm256_mullo_epi16(x, y), _mm256_set1_epi16(0x80)),
                              _mm256_set1_epi16(0x101));
}

[[gnu::target("avx2")]] void stampRowAvx2(const std::uint8_t* s, std::uint8_t* d, int pixels,
                                          std::uint32_t m) {
    const __m256i mask = _mm256_set1_epi16(static_cast<short>(m));
    const __m256i full = _mm256_set1_epi16(255);
    // Each pixel's alpha word spread over its four words (two pixels a lane).
    const __m256i alphaOf =
        _mm256_setr_epi8(6, 7, 6, 7, 6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15, 6, 7, 6, 7, 6, 7,
                         6, 7, 14, 15, 14, 15, 14, 15, 14, 15);
    int x = 0;
    for (; x + 4 <= pixels; x += 4) {
        // Skipping is exact: a zero source gives inverse 255, and d × 255 / 255 rounds back to d.
        const __m128i source = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 4 * x));
        // Clear sprite pixels leave the layer as it is (most of a star's square).
        if (_mm_testz_si128(source, source))
            continue;
        const __m256i c = stampMultiplyAvx2(_mm256_cvtepu8_epi16(source), mask);
        const __m256i inverse = _mm256_sub_epi16(full, _mm256_shuffle_epi8(c, alphaOf));
        auto* out = reinterpret_cast<__m128i*>(d + 4 * x);
        const __m256i under =
            stampMultiplyAvx2(_mm256_cvtepu8_epi16(_mm_loadu_si128(out)), inverse);
        // At most 510, so the words cannot wrap; the unsigned pack then saturates at 255 as the
        // baseline's min does.
        const __m256i sum = _mm256_add_epi16(c, under);
        _mm_storeu_si128(
            out, _mm_packus_epi16(_mm256_castsi256_si128(sum), _mm256_extracti128_si256(sum, 1)));
    }
    // The last zero to three pixels.
    stampRowBase(s + 4 * x, d + 4 * x, pixels - x, m);
}

#endif

}  // namespace

std::uint8_t SpriteStamps::maskFor(double opacity) {
    // Written as a negation so that NaN also gives 0.
    if (!(opacity > 0.0))
        return 0;
    if (opacity >= 1.0)
        return 255;
    // Rounded to 16 bits, then cut to the high byte: 0.5 becomes 32768, then 128. Opacities under
    // about 1/256 end as 0, and layer skips those stamps.
    return static_cast<std::uint8_t>(static_cast<std::uint16_t>(opacity * 65535.0 + 0.5) >> 8);
}

std::shared_ptr<Texture> SpriteStamps::layer(int width, int height, const graphics::Image& sprite,
                                             const std::vector<Stamp>& stamps) {
    if (width <= 0 || height <= 0)
        return nullptr;
    auto out = TexturePool::shared().acquire(width, height);
    // An empty sprite leaves the buffer empty, and the bands then only clear the layer.
    const int sw = sprite.empty() ? 0 : sprite.width();
    const int sh = sprite.empty() ? 0 : sprite.height();
    std::vector<std::uint8_t> premultiplied(std::size_t(sw) * std::size_t(sh) * 4);
    if (!premultiplied.empty()) {
        graphics::PixelConversion::premultiply(sprite.data(), premultiplied.data(),
                                               std::size_t(sw) * std::size_t(sh));
    }
    auto row = stampRowBase;
#ifdef LIRVANE_STAMPS_X86
    if (kernel::kernelWidthLimit() >= kernel::KernelWidth::Avx2 && graphics::CpuFeatures::hasAvx2())
        row = stampRowAvx2;
#endif
    Texture& target = *out;
    // Sprite pixels per layer row on average, counting stamps as if wholly inside: ten 20 × 20
    // stamps on 100 rows add 40 to the row cost.
    const long pasted = long(stamps.size()) * sw * sh / height;
    // Capturing locals by reference holds because parallelRows returns only once the bands are
    // done.
    KernelPool::shared().parallelRows(height, width + pasted, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y)
            std::memset(target.row(y), 0, target.stride());
        if (premultiplied.empty())
            return;
        for (const Stamp& stamp : stamps) {
            const std::uint8_t m = maskFor(stamp.opacity);
            // In long: a stamp may lie far off the layer.
            const long top = std::max<long>(stamp.y, y0);
            // Clipping to the band's rows as well as the layer lets a stamp that spans two bands
            // be drawn in part by each.
            const long bottom = std::min<long>(long(stamp.y) + sh, y1);
            const long left = std::max<long>(stamp.x, 0);
            const long right = std::min<long>(long(stamp.x) + sw, width);
            if (m == 0 || top >= bottom || left >= right)
                continue;
            for (long y = top; y < bottom; ++y) {
                // Clipped rows and columns are skipped in the sprite too: with stamp.x = −3, left
                // is 0 and reading starts at sprite column 3.
                const std::uint8_t* s =
                    premultiplied.data() +
                    (std::size_t(y - stamp.y) * std::size_t(sw) + std::size_t(left - stamp.x)) * 4;
                row(s, target.pixel(int(left), int(y)), int(right - left), m);
            }
        }
    });
    return out;
}

}  // namespace gpu

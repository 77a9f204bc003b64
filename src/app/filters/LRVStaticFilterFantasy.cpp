#include "app/filters/LRVStaticFilterFantasy.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <vector>

#include "app/filters/CustomGPUImageFilterGroup.h"
#include "app/filters/FilterChainBuilder.h"
#include "app/filters/FiltersManager.h"
#include "app/filters/GPUImagePSColorDodgeBlendFilter.h"
#include "app/filters/GPUImagePSOldNormalBlendFilter.h"
#include "app/filters/GPUImagePSSoftLightBlendFilter.h"
#include "app/filters/OverlayTextureCache.h"
#include "app/filters/SourceImageTextureCache.h"
#include "platform/gpu/GPUImageContext.h"
#include "platform/gpu/GPUImageFastBlurFilter.h"
#include "platform/gpu/GPUImageLevelsFilter.h"
#include "platform/gpu/GPUImagePicture.h"
#include "platform/gpu/GPUImageSaturationFilter.h"
#include "platform/gpu/GPUImageToneCurveFilter.h"
#include "platform/gpu/Kernel.h"
#include "platform/gpu/KernelPool.h"
#include "platform/gpu/Texture.h"
#include "platform/gpu/TexturePool.h"
#include "platform/graphics/Image.h"

namespace {

struct MaskKind {
    float black;
    int passes;
};

// The part of a mask's alpha that comes from its levelled grey copy, per grey level: the levels'
// three channels averaged as the mask filter averages them. (The levels keep alpha.)
using MaskLevels = std::array<float, 256>;

MaskLevels maskLevels(const MaskKind& kind) {
    const auto tables = GPUImageLevelsFilter::tables(kind.black, 0.5f, 0.9f, 0.0f, 1.0f);
    MaskLevels mean{};
    for (std::size_t v = 0; v < 256; ++v) {
        const float r = float(tables[0][v]) * gpu::kernel::kInv255;
        const float g = float(tables[1][v]) * gpu::kernel::kInv255;
        const float b = float(tables[2][v]) * gpu::kernel::kInv255;
        mean[v] = (r + g + b) / 3.0f;
    }
    return mean;
}

static_assert(std::endian::native == std::endian::little);

// Rows [y0, y1) of both masks: the photo's pixels, each alpha that of the mask filter over the
// photo and its levelled grey copy. The grey level is the saturation filter's at 0, rounded to a
// byte as its texture holds it; the float steps are those filters' own, so the bytes are theirs.
template <int Width>
LIRVANE_KERNEL_INLINE void maskRows(const gpu::kernel::TextureRows& photo, gpu::Texture& longMask,
                                    gpu::Texture& shortMask, const MaskLevels& longLevels,
                                    const MaskLevels& shortLevels, int y0, int y1) {
    using gpu::kernel::kBlock;
    using gpu::kernel::pack;
    const int w = longMask.width();
    std::vector<std::uint8_t> scratch(photo.pending() ? std::size_t(w) * 4 : 0);
    gpu::kernel::Block p;
    alignas(64) std::int32_t grey[kBlock];
    alignas(64) std::uint32_t longAlpha[kBlock];
    alignas(64) std::uint32_t shortAlpha[kBlock];
    for (int y = y0; y < y1; ++y) {
        const std::uint8_t* s = photo.row(y, scratch.data());
        std::uint8_t* longRow = longMask.row(y);
        std::uint8_t* shortRow = shortMask.row(y);
        for (int x0 = 0; x0 < w; x0 += kBlock) {
            const int n = std::min(kBlock, w - x0);
            p.load<Width>(s + 4 * x0, n);
            for (int i = 0; i < n; ++i)
                grey[i] = pack(0.2125f * p.r[i] + 0.7154f * p.g[i] + 0.0721f * p.b[i]);
            for (int i = 0; i < n; ++i) {
                longAlpha[i] = pack(longLevels[std::size_t(grey[i])] * p.a[i]);
                shortAlpha[i] = pack(shortLevels[std::size_t(grey[i])] * p.a[i]);
            }
            // Little-endian pixels: alpha is a word's top byte.
            for (int i = 0; i < n; ++i) {
                std::uint32_t colour;
                std::memcpy(&colour, s + 4 * (x0 + i), 4);
                colour &= 0x00FFFFFFu;
                const std::uint32_t withLong = colour | (longAlpha[i] << 24);
                const std::uint32_t withShort = colour | (shortAlpha[i] << 24);
                std::memcpy(longRow + 4 * (x0 + i), &withLong, 4);
                std::memcpy(shortRow + 4 * (x0 + i), &withShort, 4);
            }
        }
    }
}

// fast blur(mask(I, levels(grey I))) for each kind: the photo's colour wherever its grey copy
// is bright. Both masks come from one sweep over the photo, which makes its grey level once.
// They differ only in alpha: the blur keeps channels apart, so the colour is blurred once, in
// the longer mask, which on its way has the shorter one's colour; the shorter mask's alpha is
// blurred alone.
SourceImageTextureCache::Textures brightMasks(const std::shared_ptr<gpu::Texture>& image,
                                              MaskKind longer, MaskKind shorter) {
    assert(longer.passes > shorter.passes && shorter.passes >= 1);
    constexpr float kBlurSize = 2.0f;
    if (!image)
        return {};
    const MaskLevels longLevels = maskLevels(longer);
    const MaskLevels shortLevels = maskLevels(shorter);
    SourceImageTextureCache::Textures textures;
    GPUImageContext::runSynchronouslyOnVideoProcessingQueue([&] {
        const int w = image->width();
        const int h = image->height();
        auto& pool = gpu::TexturePool::shared();
        auto longMask = pool.acquire(w, h);
        auto shortMask = pool.acquire(w, h);
        {
            const gpu::kernel::TextureRows photo(*image);
            const int width = gpu::kernel::floatWidth();
            gpu::KernelPool::shared().parallelRows(h, w, [&](int y0, int y1) {
                gpu::kernel::atFloatWidth(width, [&]<int Width>() {
                    maskRows<Width>(photo, *longMask, *shortMask, longLevels, shortLevels, y0, y1);
                });
            });
        }
        auto longBlur = pool.acquire(w, h);
        // The longer mask after the shorter one's passes: the shorter one's colour.
        auto shared = pool.acquire(w, h);
        GPUImageFastBlurFilter::blur(*longMask, *longBlur, kBlurSize, longer.passes, shared.get(),
                                     shorter.passes);
        GPUImageFastBlurFilter::blurAlpha(*shortMask, *shared, kBlurSize, shorter.passes);
        textures = {longBlur, shared};
    });
    return textures;
}

std::shared_ptr<GPUImageToneCurveFilter> fantasyCurve() {
    auto f = [](double v) { return v / 255.0; };
    return FiltersManager::getToneCurveFilterWithRgbPointArray(
        FiltersManager::Points{{0, 0}, {f(132), f(129)}, {f(246), 1}, {1, 1}},
        FiltersManager::Points{{0, 0}, {f(22), f(37)}, {f(224), f(228)}, {1, 1}},
        FiltersManager::Points{{0, 0}, {f(27), f(38)}, {f(126), f(149)}, {f(177), f(189)}, {1, 1}},
        std::nullopt);
}

}  // namespace

LRVStaticFilterFantasy::Group LRVStaticFilterFantasy::fantacyFilterWithImage(
    const std::shared_ptr<const graphics::Image>& image) {
    // The masks are read back while the group is built.
    assert(!GPUImageContext::isProcessingQueueCurrent() &&
           "looks are built off the processing queue");
    if (!image || image->empty())
        return nullptr;
    // The masks depend on the photo alone: the editor's next render of the same photo
    // takes them as they are.
    const auto masks = SourceImageTextureCache::shared().texturesForImage(
        image, "fantasy", [&]() -> SourceImageTextureCache::Textures {
            // One picture of the photo feeds both masks.
            const auto photo = OverlayTextureCache::preparedTexture(*image, 0, 0, false);
            return brightMasks(photo, {0.0f, 6}, {0.1f, 4});
        });
    const bool full = image->pointWidth() > 600 && image->pointHeight() > 600;
    auto& textures = OverlayTextureCache::shared();
    auto texture1 = textures.resourcePicture(
        full ? "074_Fantasy_filter01.png" : "074_Fantasy_filter01_thumb.png", image->width(),
        image->height());
    auto texture2 = textures.resourcePicture(
        full ? "074_Fantasy_filter02.png" : "074_Fantasy_filter02_thumb.png", image->width(),
        image->height());

    FilterChainBuilder chain;
    chain.append(FiltersManager::getAutoLevelsFilter());
    if (masks.size() == 2 && masks[0] && masks[1]) {
        chain.appendBlend(std::make_shared<GPUImagePSOldNormalBlendFilter>(0.7f),
                          std::make_shared<GPUImagePicture>(masks[0]));
        chain.appendBlend(std::make_shared<GPUImagePSColorDodgeBlendFilter>(0.3f),
                          std::make_shared<GPUImagePicture>(masks[1]));
    }
    chain.append(fantasyCurve());
    if (texture1)
        chain.appendBlend(std::make_shared<GPUImagePSSoftLightBlendFilter>(0.8f), texture1);
    auto saturation = std::make_shared<GPUImageSaturationFilter>();
    saturation->setSaturation(1.3f);
    chain.append(saturation);
    if (texture2)
        chain.appendBlend(std::make_shared<GPUImagePSSoftLightBlendFilter>(0.6f), texture2);
    return chain.finish();
}

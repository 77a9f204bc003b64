#include "app/filters/LRVStaticFilterFantasy.h"

#include <cassert>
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
#include "platform/gpu/GPUImageMaskFilter.h"
#include "platform/gpu/GPUImagePicture.h"
#include "platform/gpu/GPUImageSaturationFilter.h"
#include "platform/gpu/GPUImageToneCurveFilter.h"
#include "platform/gpu/Texture.h"
#include "platform/gpu/TexturePool.h"
#include "platform/graphics/Image.h"

namespace {

struct MaskKind {
    float black;
    int passes;
};

// fast blur(mask(I, levels(grey I))) for each kind: the photo's colour wherever its grey copy
// is bright. The masks share the photo's pictures and its grey copy, and they differ only in
// alpha: the blur keeps channels apart, so the colour is blurred once, in the longer mask, which
// on its way has the shorter one's colour; the shorter mask's alpha is blurred alone.
SourceImageTextureCache::Textures brightMasks(const std::shared_ptr<gpu::Texture>& image,
                                              MaskKind longer, MaskKind shorter) {
    assert(longer.passes > shorter.passes && shorter.passes >= 1);
    constexpr float kBlurSize = 2.0f;
    auto grey = std::make_shared<GPUImagePicture>(image);
    auto colour = std::make_shared<GPUImagePicture>(image);
    auto saturation = std::make_shared<GPUImageSaturationFilter>();
    saturation->setSaturation(0.0f);
    grey->addTarget(saturation);
    std::vector<std::shared_ptr<GPUImageMaskFilter>> masks;
    for (const MaskKind& kind : {longer, shorter}) {
        auto levels = std::make_shared<GPUImageLevelsFilter>();
        levels->setMin(kind.black, 0.5f, 0.9f);
        auto mask = std::make_shared<GPUImageMaskFilter>();
        saturation->addTarget(levels);
        colour->addTarget(mask, 0);
        levels->addTarget(mask, 1);
        masks.push_back(std::move(mask));
    }
    grey->processImage();
    colour->processImage();
    SourceImageTextureCache::Textures textures;
    GPUImageContext::runSynchronouslyOnVideoProcessingQueue([&] {
        const auto longMask = masks[0]->framebufferForOutput();
        const auto shortMask = masks[1]->framebufferForOutput();
        if (!longMask || !shortMask)
            return;
        auto& pool = gpu::TexturePool::shared();
        auto longBlur = pool.acquire(longMask->width(), longMask->height());
        // The longer mask after the shorter one's passes: the shorter one's colour.
        auto shared = pool.acquire(longMask->width(), longMask->height());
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

/*
 * Builds a two-branch look: one branch adjusts levels and blends in up to two pictures, the other
 * blurs the untouched input, and an alpha blend joins them. Both branches start from the group's
 * input, so the blur never sees the blended pictures.
 */
#include "app/filters/StaticFilterSweets.h"

#include "app/filters/CustomGPUImageFilterGroup.h"
#include "app/filters/FilterChainBuilder.h"
#include "app/filters/GPUImageLevelFilter.h"
#include "platform/gpu/GPUImageAlphaBlendFilter.h"
#include "platform/gpu/GPUImageBoxBlurFilter.h"
#include "platform/gpu/GPUImagePicture.h"
#include "platform/gpu/GPUImageScreenBlendFilter.h"
#include "platform/gpu/GPUImageSoftLightBlendFilter.h"

StaticFilterSweets::Group StaticFilterSweets::sweetsFilterGroupWithPicture1(
    std::shared_ptr<GPUImagePicture> picture1, std::shared_ptr<GPUImagePicture> picture2,
    graphics::Size originSize) {
    // The blur grows with the picture so that it looks alike at each size: a width of 640 gives 1,
    // 1280 gives 2.
    return sweetsGroup(std::move(picture1), std::move(picture2),
                       static_cast<float>(originSize.width / 640.0));
}

StaticFilterSweets::Group StaticFilterSweets::sweetsGroup(std::shared_ptr<GPUImagePicture> picture1,
                                                          std::shared_ptr<GPUImagePicture> picture2,
                                                          float blurSize) {
    FilterChainBuilder lit;
    auto levels = std::make_shared<GPUImageLevelFilter>();
    levels->setMax(240);
    levels->setMid(1.313f);
    levels->setMin(17);
    lit.append(levels);
    // A texture that cannot be had leaves its blend out: a blend without its second input
    // would hold the whole chain back.
    if (picture1)
        lit.appendBlend(std::make_shared<GPUImageSoftLightBlendFilter>(), std::move(picture1));
    if (picture2)
        lit.appendBlend(std::make_shared<GPUImageScreenBlendFilter>(), std::move(picture2));
    auto group = lit.group();

    auto blur = std::make_shared<GPUImageBoxBlurFilter>();
    blur->setBlurSize(blurSize);
    group->addFilter(blur);
    auto mix = std::make_shared<GPUImageAlphaBlendFilter>();
    mix->setMix(0.5f);
    group->addFilter(mix);
    // The inputs have an order: the blurred picture is the base at 0 and the blended one is laid
    // over it from 1, at half strength.
    blur->addTarget(mix, 0);
    lit.last()->addTarget(mix, 1);
    // Both first filters must be listed here, or one branch would get no input and the final blend
    // would lack a picture.
    group->setInitialFilters({levels, blur});
    group->setTerminalFilter(mix);
    return group;
}

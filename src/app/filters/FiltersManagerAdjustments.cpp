// The editor's adjustments as groups: the blurs, the colour sliders, the RGB gains and the
// frame.

#include <algorithm>
#include <cmath>

#include "app/filters/CustomGPUImageFilterGroup.h"
#include "app/filters/FilterChainBuilder.h"
#include "app/filters/FiltersManager.h"
#include "app/filters/GPUImageBilateral2Filter.h"
#include "app/filters/GPUImageOldNormalBlendFilter.h"
#include "app/filters/GPUImageTiltShiftRotationFilter.h"
#include "app/filters/OverlayTextureCache.h"
#include "platform/gpu/GPUImageBrightnessFilter.h"
#include "platform/gpu/GPUImageContrastFilter.h"
#include "platform/gpu/GPUImageGaussianSelectiveBlurFilter.h"
#include "platform/gpu/GPUImagePicture.h"
#include "platform/gpu/GPUImageRGBFilter.h"
#include "platform/gpu/GPUImageSaturationFilter.h"

// Turns the editor's adjustment values into filter groups. Each builder makes its filters, sets
// their parameters, appends them to a FilterChainBuilder of its own and returns what finish()
// gives, so calls share no state here apart from the overlay cache that supplies the frame
// picture. A blur request is passed on by type: 2 goes to linerBlur and 1 to circleBlur. An
// unknown blur type or an unavailable frame yields a null group, which the caller has to expect.
FiltersManager::Group FiltersManager::blurFilterGroupWithBlurType(unsigned blurType,
                                                                  float blurRadius,
                                                                  graphics::Point blurPoint,
                                                                  float blurSize, float blurAngle,
                                                                  float blurWidth) const {
    if (blurType == 2) {
        // Whole degrees, the fraction dropped toward zero; kept finite for the cast.
        const float angle = std::isfinite(blurAngle) ? std::clamp(blurAngle, -1e6f, 1e6f) : 0.0f;
        // The width moves ahead of the angle and the size goes last, unlike this method's own
        // parameter order. An angle of 45.9 arrives as 45, and an infinite or NaN one as 0.
        return linerBlur(blurPoint, blurWidth, static_cast<int>(angle), blurSize);
    }
    if (blurType == 1)
        return circleBlur(blurRadius, blurPoint, blurSize);
    return nullptr;
}

FiltersManager::Group FiltersManager::circleBlur(float radius, graphics::Point withPoint,
                                                 float withBlurSize) const {
    auto blur = std::make_shared<GPUImageGaussianSelectiveBlurFilter>();
    blur->setExcludeCircleRadius(radius);
    blur->setExcludeCirclePoint(withPoint);
    blur->setBlurSize(withBlurSize);
    // The ratio is fixed at 1 whatever the photo's shape; nothing here looks at its proportions.
    blur->setAspectRatio(1.0f);
    FilterChainBuilder chain;
    chain.append(blur);
    return chain.finish();
}

FiltersManager::Group FiltersManager::linerBlur(graphics::Point point, float withBlurWidth,
                                                int withAngle, float withBlurSize) const {
    auto blur = std::make_shared<GPUImageTiltShiftRotationFilter>();
    blur->setExcludeCenterPoint(point);
    // Negated as a float: the most negative whole number has no positive counterpart.
    blur->setBlurAngle(-static_cast<float>(withAngle));
    // Both values are plain floats, so the compiler would not notice a swap: the width sets the
    // excluded zone, the size sets the blur.
    blur->setExcludeBlurSize(withBlurWidth);
    blur->setBlurSize(withBlurSize);
    FilterChainBuilder chain;
    chain.append(blur);
    return chain.finish();
}

// Zero is the neutral position of each slider and adds no filter. The chain runs brightness,
// contrast, saturation, then bihada, which is not the parameter order; moving a block changes the
// picture, as each filter works on the previous one's result.
FiltersManager::Group FiltersManager::sliderColorFilterGroupWithBrightness(float brightness,
                                                                           float saturation,
                                                                           float contrast,
                                                                           float bihada) const {
    FilterChainBuilder chain;
    if (brightness != 0.0f) {
        auto filter = std::make_shared<GPUImageBrightnessFilter>();
        // A slider value of 100 becomes 0.5, and -100 becomes -0.5.
        filter->setBrightness(brightness * 0.005f);
        chain.append(filter);
    }
    if (contrast != 0.0f) {
        auto filter = std::make_shared<GPUImageContrastFilter>();
        // The two slopes meet at 1 for a slider at zero but differ in steepness: 100 gives 4,
        // while -100 gives only 0.5.
        filter->setContrast(contrast >= 0.0f ? contrast / 100.0f * 3.0f + 1.0f
                                             : contrast / 200.0f + 1.0f);
        chain.append(filter);
    }
    if (saturation != 0.0f) {
        auto filter = std::make_shared<GPUImageSaturationFilter>();
        // Maps -100 to 0, which is grey, and 100 to 2, double saturation.
        filter->setSaturation((saturation + 100.0f) * 0.01f);
        chain.append(filter);
    }
    if (bihada != 0.0f) {
        // Two passes, each with a filter object of its own, so the second smooths the output of
        // the first.
        for (int pass = 0; pass < 2; ++pass) {
            auto filter = std::make_shared<GPUImageBilateral2Filter>();
            // Works out at a fifth of the slider, so 100 gives 20 in both passes.
            filter->setBlurSize(static_cast<float>(bihada * 0.5f * 0.1 * 4));
            filter->setDistanceNormalizationFactor(8.0f);
            chain.append(filter);
        }
    }
    return chain.finish();
}

// Takes the three gains as they come, without scaling, and adds the filter even when they change
// nothing.
FiltersManager::Group FiltersManager::sliderColorFilterGroupWithBrightnessWithRed(
    float red, float green, float blue) const {
    auto filter = std::make_shared<GPUImageRGBFilter>();
    filter->setRed(red);
    filter->setGreen(green);
    filter->setBlue(blue);
    FilterChainBuilder chain;
    chain.append(filter);
    return chain.finish();
}

FiltersManager::Group FiltersManager::frameMixFilterWithName(
    const std::optional<std::string>& name) const {
    // The optional is tested before it is read; a missing name and an empty one both mean no
    // frame.
    if (!name || name->empty())
        return nullptr;
    auto picture = OverlayTextureCache::shared().resourcePicture(*name, 0, 0);
    if (!picture)
        return nullptr;
    FilterChainBuilder chain;
    chain.appendBlend(std::make_shared<GPUImageOldNormalBlendFilter>(), std::move(picture));
    return chain.finish();
}

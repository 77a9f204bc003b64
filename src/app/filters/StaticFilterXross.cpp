#include "app/filters/StaticFilterXross.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <string>

#include "app/filters/CustomGPUImageFilterGroup.h"
#include "app/filters/FilterChainBuilder.h"
#include "app/filters/FiltersManager.h"
#include "app/filters/OverlayTextureCache.h"
#include "app/filters/SourceImageTextureCache.h"
#include "platform/gpu/GPUImageContext.h"
#include "platform/gpu/GPUImageFastBlurFilter.h"
#include "platform/gpu/GPUImageLevelsFilter.h"
#include "platform/gpu/GPUImageLightenBlendFilter.h"
#include "platform/gpu/GPUImageMotionBlurFilter.h"
#include "platform/gpu/GPUImagePicture.h"
#include "platform/gpu/GPUImageScreenBlendFilter.h"
#include "platform/gpu/GPUImageToneCurveFilter.h"
#include "platform/gpu/SpriteStamps.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/PixelConversion.h"

namespace {

// Renders below this in either direction are previews: no stars, small textures.
constexpr double kFullSide = 600;

bool isFull(const graphics::Image& image) {
    return image.pointWidth() >= kFullSide && image.pointHeight() >= kFullSide;
}

// The image's brightest tones smeared along 45° and along 135°, each brought back up: one
// picture of the image and one levels step feed both smears.
SourceImageTextureCache::Textures streaks(const graphics::Image& image) {
    auto picture = std::make_shared<GPUImagePicture>(image);
    auto bright = std::make_shared<GPUImageLevelsFilter>();
    bright->setMin(0.8f, 1.0f, 0.9f);
    picture->addTarget(bright);
    std::vector<std::shared_ptr<GPUImageLevelsFilter>> lifts;
    for (const float angle : {45.0f, 135.0f}) {
        auto first = std::make_shared<GPUImageMotionBlurFilter>();
        first->setBlurAngle(angle);
        first->setBlurSize(10.0f);
        auto second = std::make_shared<GPUImageMotionBlurFilter>();
        second->setBlurAngle(angle);
        second->setBlurSize(20.0f);
        auto soften = std::make_shared<GPUImageFastBlurFilter>();
        soften->setBlurSize(1.5f);
        soften->setBlurPasses(1);
        auto lift = std::make_shared<GPUImageLevelsFilter>();
        lift->setMin(0.0f, 1.0f, 0.2f);
        bright->addTarget(first);
        first->addTarget(second);
        second->addTarget(soften);
        soften->addTarget(lift);
        lifts.push_back(std::move(lift));
    }
    picture->processImage();
    SourceImageTextureCache::Textures textures;
    // Read back as a picture and drawn again, a streak's pixels would be premultiplied once
    // more: nothing changes where the photo is opaque (the streaks' alpha is the photo's,
    // smeared), so there the streaks' own texture serves as it is.
    const bool opaque = graphics::PixelConversion::isOpaque(
        image.data(), std::size_t(image.width()) * image.height());
    for (const auto& lift : lifts) {
        if (!opaque) {
            textures.push_back(OverlayTextureCache::preparedTexture(
                lift->imageFromCurrentFramebuffer(), 0, 0, false));
            continue;
        }
        GPUImageContext::runSynchronouslyOnVideoProcessingQueue(
            [&] { textures.push_back(lift->framebufferForOutput()); });
    }
    return textures;
}

// thinOutArray(pointsFromPoints(points, limit), step) in one pass: a photo's highlight list
// can hold a hundred thousand points, of which a few hundred are drawn.
StaticFilterXross::Points keptAndThinned(const StaticFilterXross::Points& points, unsigned limit,
                                         std::size_t step) {
    StaticFilterXross::Points taken;
    std::size_t counter = 0;
    for (const auto& point : points) {
        if (point[2] < static_cast<std::int64_t>(limit))
            continue;
        if (counter == step) {
            taken.push_back(point);
            counter = 0;
        }
        ++counter;
    }
    return taken;
}

std::shared_ptr<GPUImagePicture> pictureOf(const std::shared_ptr<gpu::Texture>& texture) {
    return texture ? std::make_shared<GPUImagePicture>(texture) : nullptr;
}

void appendScreen(FilterChainBuilder& chain, std::shared_ptr<GPUImagePicture> picture) {
    if (picture)
        chain.appendBlend(std::make_shared<GPUImageScreenBlendFilter>(), std::move(picture));
}

void appendLighten(FilterChainBuilder& chain, std::shared_ptr<GPUImagePicture> picture) {
    if (picture)
        chain.appendBlend(std::make_shared<GPUImageLightenBlendFilter>(), std::move(picture));
}

// What the star layer is drawn from besides the photo, as a cache purpose: the editor renders
// the same photo with the same highlights again at every change, and drawing a few hundred
// stars costs more than the rest of the render.
std::string starPurpose(const StaticFilterXross::Points* points, int rotate, unsigned type,
                        unsigned color) {
    // Pink stars are one sprite thinned one way whatever the type: Xross3's and Xross2's pink
    // row share a layer.
    if (color != 0)
        type = 0;
    std::uint64_t hash = 14695981039346656037ull;  // FNV-1a over the points' values
    if (points) {
        for (const auto& point : *points) {
            for (const auto value : point) {
                hash ^= static_cast<std::uint64_t>(value);
                hash *= 1099511628211ull;
            }
        }
    }
    return "xross-stars/" + std::to_string(type) + "/" + std::to_string(color) + "/" +
           std::to_string(rotate) + "/" + std::to_string(points ? points->size() : 0) + "/" +
           std::to_string(hash);
}

std::shared_ptr<GPUImagePicture> starPicture(const StaticFilterXross::Image& image,
                                             const StaticFilterXross::Points* points, int rotate,
                                             unsigned type, unsigned color) {
    const auto textures = SourceImageTextureCache::shared().texturesForImage(
        image, starPurpose(points, rotate, type, color),
        [&]() -> SourceImageTextureCache::Textures {
            return {StaticFilterXross::crossTextureWithImage(*image, points, rotate, type, color)};
        });
    return textures.empty() ? nullptr : pictureOf(textures.front());
}

}  // namespace

StaticFilterXross::Group StaticFilterXross::crossFilterGroupWithImage(const Image& image) {
    // The streaks are read back while the group is built: that waits for the processing
    // queue, which must not be the caller's.
    assert(!GPUImageContext::isProcessingQueueCurrent() &&
           "looks are built off the processing queue");
    if (!image || image->empty())
        return nullptr;
    const auto textures = SourceImageTextureCache::shared().texturesForImage(
        image, "xross1", [&] { return streaks(*image); });
    FilterChainBuilder chain;
    for (const auto& texture : textures)
        appendScreen(chain, pictureOf(texture));
    return chain.finish();
}

StaticFilterXross::Group StaticFilterXross::crossImageFilterGroupWithImage(const Image& image,
                                                                           const Points* withPoints,
                                                                           int withRotate,
                                                                           unsigned withType) {
    if (!image || image->empty() || !isFull(*image))
        return nullptr;
    // The layer, the costly part, is asked for before the filters are made: a filter's making
    // waits its turn on the processing queue, and a layer prepared elsewhere is then taken
    // (or waited for) first.
    auto stars = starPicture(image, withPoints, withRotate, withType, 0);
    FilterChainBuilder chain;
    // These points are on the 0-255 scale and reach the curve unchanged, unlike every other
    // curve's: this filter's look is defined by them as they are, and members' posted photos
    // and recipes that name it expect that look.
    chain.append(FiltersManager::getToneCurveFilterWithRgbPointArray(
        FiltersManager::Points{{0, 0}, {72, 88}, {214, 215}, {255, 255}}, std::nullopt,
        std::nullopt, std::nullopt));
    appendScreen(chain, std::move(stars));
    return chain.finish();
}

StaticFilterXross::Group StaticFilterXross::pinkCrossImageFilterGroupWithImage(
    const Image& image, const Points* withPoints, int withRotate, unsigned withType) {
    if (!image || image->empty())
        return nullptr;
    const bool full = isFull(*image);
    // Asked for first, as the white layer is.
    auto stars = full ? starPicture(image, withPoints, withRotate, withType, 1) : nullptr;
    auto& textures = OverlayTextureCache::shared();
    const int w = image->width();
    const int h = image->height();
    FilterChainBuilder chain;
    chain.append(FiltersManager::getAutoLevelsFilter());
    appendScreen(chain, std::move(stars));
    appendLighten(chain, textures.resourcePicture(full ? "060_twinklepink_filter01.png"
                                                       : "060_twinklepink_filter01_thumb.png",
                                                  w, h));
    chain.append(toneCurveFilterForPinkle());
    appendLighten(chain, textures.resourcePicture(full ? "060_twinklepink_filter02.png"
                                                       : "060_twinklepink_filter02_thumb.png",
                                                  w, h));
    return chain.finish();
}

std::shared_ptr<GPUImageToneCurveFilter> StaticFilterXross::toneCurveFilterForPinkle() {
    auto p = [](double x, double y) { return graphics::Point{x / 255.0, y / 255.0}; };
    using Curve = FiltersManager::Points;
    return FiltersManager::getToneCurveFilterWithRgbPointArray(
        Curve{p(0, 0), p(36, 53), p(129, 159), p(218, 232), p(255, 255)},
        Curve{p(0, 27), p(206, 217), p(255, 255)}, Curve{p(22, 0), p(196, 192), p(255, 255)},
        Curve{p(0, 0), p(255, 255)});
}

StaticFilterXross::Thinning StaticFilterXross::thinningFor(unsigned type, unsigned color,
                                                           std::size_t count) {
    const bool many = count > 5000;
    if (color != 0 || type == 0)
        return {3, many ? count / 500 * 3 : 30};
    if (type == 2)
        return {0, many ? count / 500 : 10};
    if (type == 1)
        return {3, many ? count / 500 : 10};
    return {3, 10};
}

StaticFilterXross::Points StaticFilterXross::pointsFromPoints(const Points& points,
                                                              unsigned withLimitCount) {
    Points kept;
    for (const auto& point : points) {
        if (point[2] >= static_cast<std::int64_t>(withLimitCount))
            kept.push_back(point);
    }
    return kept;
}

StaticFilterXross::Points StaticFilterXross::thinOutArray(const Points& array,
                                                          std::size_t withCount) {
    Points taken;
    std::size_t counter = 0;
    for (const auto& element : array) {
        if (counter == withCount) {
            taken.push_back(element);
            counter = 0;
        }
        ++counter;
    }
    return taken;
}

graphics::Point StaticFilterXross::ratatePointFromPoint(graphics::Point point, int withRotate,
                                                        graphics::Size withSize) {
    switch (withRotate) {
        case 90:
            return {withSize.height - point.y, point.x};
        case 180:
            return {withSize.width - point.x, withSize.height - point.y};
        case 270:
            return {point.y, withSize.width - point.x};
        default:
            return point;
    }
}

const char* StaticFilterXross::spriteName(unsigned type, unsigned color, graphics::Size size) {
    const double w = size.width;
    const double h = size.height;
    int sizeClass = 1;
    if (w > 1280 && h > 1280)
        sizeClass = 3;
    else if (w > 640 && w <= 1280 && h > 640 && h <= 1280)
        sizeClass = 2;
    static const char* const kPink[] = {"060_twinklepink_t_xross_pink.png",
                                        "060_twinklepink_t_xross_pink_248.png",
                                        "060_twinklepink_t_xross_pink_396.png"};
    static const char* const kStrong[] = {"cross_filter_light_strong.png",
                                          "cross_filter_light_strong_248.png",
                                          "cross_filter_light_strong_396.png"};
    static const char* const kWhite[] = {"cross_filter_light.png", "cross_filter_light_248.png",
                                         "cross_filter_light_396.png"};
    const char* const* set = color == 1 ? kPink : type == 2 ? kStrong : kWhite;
    return set[sizeClass - 1];
}

graphics::Image StaticFilterXross::crossImageWithType(unsigned type, unsigned withColor,
                                                      graphics::Size withSize) {
    graphics::Image sprite = graphics::Image::named(spriteName(type, withColor, withSize));
    if (sprite.empty() || (withSize.width <= 640 && withSize.height <= 640))
        return sprite;
    const graphics::Size size{withSize.width / 640.0 * 124.0, withSize.height / 640.0 * 124.0};
    graphics::Context context(size, false, 1.0);
    context.drawImageInRect(sprite, {0, 0, size.width, size.height});
    return context.makeImage();
}

namespace {

// Where the stars go: the sprite, each one's rectangle on a layer of the image's size, and
// its opacity, in drawing order.
struct StarPlacement {
    graphics::Rect rect;
    double opacity;
};

std::vector<StarPlacement> starPlacements(graphics::Size size, graphics::Size spriteSize,
                                          const StaticFilterXross::Points* points, int rotate,
                                          unsigned type, unsigned color) {
    const std::size_t count = points ? points->size() : 0;
    const auto thinning = StaticFilterXross::thinningFor(type, color, count);
    const StaticFilterXross::Points taken =
        points ? keptAndThinned(*points, unsigned(thinning.limit), thinning.step)
               : StaticFilterXross::Points{};
    std::vector<StarPlacement> placements;
    placements.reserve(taken.size());
    for (const auto& [x, y, weight] : taken) {
        const graphics::Point at = StaticFilterXross::ratatePointFromPoint(
            {size.width / 640.0 * x, size.height / 640.0 * y}, rotate, size);
        placements.push_back({{at.x - spriteSize.width / 2, at.y - spriteSize.height / 2,
                               spriteSize.width, spriteSize.height},
                              std::clamp(weight * 0.8 / 5.0 + 0.2, 0.0, 1.0)});
    }
    return placements;
}

bool wholePixels(double value) {
    return value == std::floor(value) && std::abs(value) < 1e9;
}

}  // namespace

graphics::Image StaticFilterXross::crossImageWithImage(const graphics::Image& image,
                                                       const Points* withPoints, int withRotate,
                                                       unsigned withType, unsigned withColor) {
    if (image.empty() || !isFull(image))
        return {};
    const graphics::Size size = image.size();
    graphics::Context context(size, false, 1.0);
    const graphics::Image sprite = crossImageWithType(withType, withColor, size);
    if (!sprite.empty()) {
        for (const auto& star :
             starPlacements(size, sprite.size(), withPoints, withRotate, withType, withColor))
            context.drawImageInRect(sprite, star.rect, graphics::BlendMode::Normal, star.opacity);
    }
    return context.makeImage();
}

std::shared_ptr<gpu::Texture> StaticFilterXross::crossTextureWithImage(const graphics::Image& image,
                                                                       const Points* withPoints,
                                                                       int withRotate,
                                                                       unsigned withType,
                                                                       unsigned withColor) {
    if (image.empty() || !isFull(image))
        return nullptr;
    const graphics::Size size = image.size();
    graphics::Image sprite = crossImageWithType(withType, withColor, size);
    const graphics::Size spriteSize = sprite.size();
    const auto placements =
        starPlacements(size, spriteSize, withPoints, withRotate, withType, withColor);
    // Pasting needs every star on whole pixels of the layer, at whole-pixel size (the
    // editor's 640 × 640 and its multiples); cairo draws the others.
    bool pasted = wholePixels(size.width) && wholePixels(size.height) &&
                  wholePixels(spriteSize.width) && wholePixels(spriteSize.height);
    std::vector<gpu::SpriteStamps::Stamp> stamps;
    stamps.reserve(placements.size());
    for (const auto& star : placements) {
        pasted = pasted && wholePixels(star.rect.x()) && wholePixels(star.rect.y());
        stamps.push_back({int(star.rect.x()), int(star.rect.y()), star.opacity});
    }
    if (!pasted)
        return OverlayTextureCache::preparedTexture(
            crossImageWithImage(image, withPoints, withRotate, withType, withColor), 0, 0, false);
    // A sprite of another pixel size (a screen-scale picture) is scaled once, as cairo would
    // scale it for each star.
    if (!sprite.empty() &&
        (sprite.width() != int(spriteSize.width) || sprite.height() != int(spriteSize.height))) {
        graphics::Context context(spriteSize, false, 1.0);
        context.drawImageInRect(sprite, {0, 0, spriteSize.width, spriteSize.height});
        sprite = context.makeImage();
    }
    std::shared_ptr<gpu::Texture> layer;
    GPUImageContext::runSynchronouslyOnVideoProcessingQueue([&] {
        layer = gpu::SpriteStamps::layer(int(size.width), int(size.height), sprite, stamps);
    });
    return layer;
}

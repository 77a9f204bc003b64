/*
 * Turns pictures and plain colours into textures of a wanted size and keeps them in one bounded
 * cache under text keys. A request looks up its full key, and only on a miss loads and scales the
 * picture, or fills a pooled texture with one pixel value. Scaling runs on the video processing
 * queue while the caller waits. Returned textures are shared with later callers of the same key,
 * so they must be treated as read-only.
 */
#include "app/filters/OverlayTextureCache.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/foundation/Shared.h"
#include "platform/gpu/GPUImageContext.h"
#include "platform/gpu/GPUImagePicture.h"
#include "platform/gpu/Texture.h"
#include "platform/gpu/TextureOps.h"
#include "platform/gpu/TexturePool.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageLibrary.h"
#include "platform/graphics/PixelConversion.h"

OverlayTextureCache& OverlayTextureCache::shared() {
    return foundation::Shared<OverlayTextureCache>::instance();
}

OverlayTextureCache::OverlayTextureCache() : cache_(kCountLimit) {}

OverlayTextureCache::Texture OverlayTextureCache::textureForKey(
    const std::string& key, int width, int height, const std::function<graphics::Image()>& load,
    bool smooth) {
    // The size is the one asked for, not the one obtained: "a" at 640 × 640 becomes "a", a line
    // break and "640x640 smooth", while a request at 0 × 0 has an entry of its own even if the
    // picture is 640 × 640.
    const std::string fullKey = key + '\n' + std::to_string(width) + 'x' + std::to_string(height) +
                                (smooth ? " smooth" : "");
    // Tests whether an entry exists, not whether its texture does: a stored nullptr is returned
    // here without calling load again.
    if (auto found = cache_.objectForKey(fullKey))
        return *found;
    // Made outside any lock: two renders missing the same picture both make it, and the
    // second one's copy stays.
    const graphics::Image image = load();
    Texture texture = image.empty() ? nullptr : preparedTexture(image, width, height, smooth);
    cache_.setObject(texture, fullKey);
    return texture;
}

OverlayTextureCache::Texture OverlayTextureCache::colorTexture(const graphics::Color& color,
                                                               int width, int height) {
    if (width <= 0 || height <= 0)
        return nullptr;
    const std::uint8_t straight[4] = {color.red8(), color.green8(), color.blue8(), color.alpha8()};
    std::uint8_t premultiplied[4];
    graphics::PixelConversion::premultiply(straight, premultiplied, 1);
    std::uint32_t pixel;
    // Copying the bytes keeps their red, green, blue, alpha order in memory on any machine. The
    // key uses this premultiplied value, so all fully transparent colours share one texture per
    // size.
    std::memcpy(&pixel, premultiplied, 4);
    const std::string key = "color\n" + std::to_string(pixel) + '\n' + std::to_string(width) + 'x' +
                            std::to_string(height);
    if (auto found = cache_.objectForKey(key))
        return *found;
    Texture texture = gpu::TexturePool::shared().acquire(width, height);
    auto* out = reinterpret_cast<std::uint32_t*>(texture->data());
    // Overwrites the whole texture, as one from the pool may hold earlier pixels; the sizes are
    // widened before multiplying so that the product cannot overflow an int.
    std::fill(out, out + std::size_t(width) * std::size_t(height), pixel);
    texture->markDrawn();
    cache_.setObject(texture, key);
    return texture;
}

std::string OverlayTextureCache::resourceKey(const std::string& name) {
    return "resource\n" + name + '\n' + graphics::ImageLibrary::shared().root().string() + '\n' +
           std::to_string(graphics::Context::screenScale());
}

std::shared_ptr<GPUImagePicture> OverlayTextureCache::resourcePicture(const std::string& name,
                                                                      int width, int height,
                                                                      bool smooth) {
    auto texture = textureForKey(
        resourceKey(name), width, height, [&] { return graphics::Image::named(name); }, smooth);
    if (!texture)
        return nullptr;
    return std::make_shared<GPUImagePicture>(std::move(texture));
}

void OverlayTextureCache::removeAllObjects() {
    cache_.removeAllObjects();
}

OverlayTextureCache::Texture OverlayTextureCache::preparedTexture(const graphics::Image& image,
                                                                  int width, int height,
                                                                  bool smooth) {
    if (width <= 0 || height <= 0) {
        width = image.width();
        height = image.height();
    }
    const bool sameSize = image.width() == width && image.height() == height;
    // Mipmaps serve only a picture made smaller: an overlay enlarged to the render size is
    // sampled from the picture itself.
    const bool smaller = image.width() > width || image.height() > height;
    // From 1280 × 1280 to 640 × 640 mipmaps are built; from 320 × 320 to 640 × 640 they are not,
    // even with smooth set.
    GPUImagePicture picture(image, smooth && smaller);
    Texture texture;
    // The block may capture locals by reference because the call returns only after it has run.
    GPUImageContext::runSynchronouslyOnVideoProcessingQueue([&] {
        texture = picture.framebufferForOutput();
        if (texture && !sameSize && width > 0 && height > 0)
            texture = gpu::TextureOps::resampled(texture, width, height);
    });
    return texture;
}

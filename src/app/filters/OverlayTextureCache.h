#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "platform/foundation/Cache.h"

namespace foundation {
template <class T>
class Shared;
}
namespace graphics {
class Color;
class Image;
}  // namespace graphics
class GPUImagePicture;
namespace gpu {
class Texture;
}

// Overlay pictures ready to draw: decoded, premultiplied and already scaled to the render
// size with the mipmapped scaling a smooth picture would get, keyed by where they come from
// and that size. Building a look then decodes no file and scales nothing a second time.
// A picture that could not be had is remembered too. Everything is dropped when a filter
// package is installed or deleted, since a package file may then stand in for an
// application image of the same name, or disappear. Safe from any thread.
class OverlayTextureCache {
  public:
    using Texture = std::shared_ptr<gpu::Texture>;

    static OverlayTextureCache& shared();

    // The texture of `key` at width × height pixels (the picture's own size when either is
    // 0); `load` gives the picture (empty for none) the first time. nullptr when there is no
    // picture. Without `smooth` it is scaled as a plain picture is (bilinear from the full
    // picture).
    Texture textureForKey(const std::string& key, int width, int height,
                          const std::function<graphics::Image()>& load, bool smooth = true);
    // A picture of one colour at width × height pixels, the texture colorImageWithColor's
    // picture of it gives. Its pixels are written straight into a texture of the pool: a solid
    // colour needs no picture of its own, nor the passes over fresh memory that drawing one,
    // converting it and uploading it would cost a look's first render.
    Texture colorTexture(const graphics::Color& color, int width, int height);
    // An application image as a picture drawn at width × height (its own size when either
    // is 0); nil when the application has no image of that name.
    std::shared_ptr<GPUImagePicture> resourcePicture(const std::string& name, int width, int height,
                                                     bool smooth = true);
    // What the application image a name gives depends on: the image folder and the screen
    // scale.
    static std::string resourceKey(const std::string& name);

    void removeAllObjects();
    std::size_t count() const { return cache_.count(); }

    // The texture a picture of `image` gives once drawn at width × height (the
    // premultiplied picture itself when it has that size already).
    static Texture preparedTexture(const graphics::Image& image, int width, int height,
                                   bool smooth = true);

  private:
    friend class foundation::Shared<OverlayTextureCache>;
    OverlayTextureCache();

    // About 40 MB of 640 × 640 textures.
    static constexpr std::size_t kCountLimit = 24;
    foundation::Cache<std::string, Texture> cache_;
};

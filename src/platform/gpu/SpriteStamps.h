#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace graphics {
class Image;
}

namespace gpu {

class Texture;

// One small picture pasted many times over a clear layer (the stars of a look), each paste
// at whole pixels, at the picture's own size and with an opacity of its own, later pastes
// over earlier ones. The arithmetic is that of cairo's image backend ("over" on premultiplied
// bytes through a solid mask), so the layer has the bytes cairo draws from the same pastes;
// unlike cairo it shares the rows out over the kernel pool and does not convert the picture
// again for each paste. Every pixel takes its pastes in order, so any number of threads and
// any SIMD width give the same bytes.
class SpriteStamps {
  public:
    struct Stamp {
        int x = 0;  // the sprite's top-left pixel on the layer
        int y = 0;
        double opacity = 1.0;
    };

    // A premultiplied width × height layer (as a picture texture holds it) with `sprite`
    // (straight RGBA) pasted at each stamp. nullptr for an empty size.
    static std::shared_ptr<Texture> layer(int width, int height, const graphics::Image& sprite,
                                          const std::vector<Stamp>& stamps);

    // The mask byte cairo composites with for a paint of `opacity`: its 16-bit colour
    // channel, of which the image backend keeps the top byte.
    static std::uint8_t maskFor(double opacity);
};

}  // namespace gpu

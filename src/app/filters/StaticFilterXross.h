#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/graphics/Geometry.h"

class CustomGPUImageFilterGroup;
class GPUImageToneCurveFilter;
namespace graphics {
class Image;
}
namespace gpu {
class Texture;
}

// The cross-light looks: light streaks derived from the photo's own highlights (Xross1),
// and star sprites drawn at the photo's highlight points over a toned image, white
// (Xross2) or pink with two textures (Xross3, and Xross2 of type 1).
class StaticFilterXross {
  public:
    using Group = std::shared_ptr<CustomGPUImageFilterGroup>;
    using Image = std::shared_ptr<const graphics::Image>;
    // x, y, weight 0 to 5, of the photo as analysed (640 × 640 in the editor).
    using Point = std::array<std::int32_t, 3>;
    using Points = std::vector<Point>;

    // Diagonal streaks of the image's brightest tones screened over it; nil without an
    // image. The streaks are kept for the image while it lives.
    static Group crossFilterGroupWithImage(const Image& image);
    // White stars over a tone curve; nil without an image or below 600 in either direction.
    static Group crossImageFilterGroupWithImage(const Image& image, const Points* withPoints,
                                                int withRotate, unsigned withType);
    // The pink look (without stars and with small textures below 600); nil without an image.
    static Group pinkCrossImageFilterGroupWithImage(const Image& image, const Points* withPoints,
                                                    int withRotate, unsigned withType);
    static std::shared_ptr<GPUImageToneCurveFilter> toneCurveFilterForPinkle();

    // The star layer, an image of the photo's size; empty without an image or below 600.
    static graphics::Image crossImageWithImage(const graphics::Image& image,
                                               const Points* withPoints, int withRotate,
                                               unsigned withType, unsigned withColor);
    // The same layer as a premultiplied texture of the image's size, pasted in parallel
    // where every star falls on whole pixels; nullptr where crossImageWithImage is empty.
    static std::shared_ptr<gpu::Texture> crossTextureWithImage(const graphics::Image& image,
                                                               const Points* withPoints,
                                                               int withRotate, unsigned withType,
                                                               unsigned withColor);
    // The sprite for an image of `withSize`: pink for colour 1, else white (strong for
    // type 2), in the size class of the image, redrawn to 124/640 of it above 640.
    static graphics::Image crossImageWithType(unsigned type, unsigned withColor,
                                              graphics::Size withSize);
    // The sprite's resource name.
    static const char* spriteName(unsigned type, unsigned color, graphics::Size size);
    // The weight a point needs and the thinning step, for `count` points.
    struct Thinning {
        int limit;
        std::size_t step;
    };
    static Thinning thinningFor(unsigned type, unsigned color, std::size_t count);
    static Points pointsFromPoints(const Points& points, unsigned withLimitCount);
    // The elements at step, 2 × step, …; only the first for step 0.
    static Points thinOutArray(const Points& array, std::size_t withCount);
    static graphics::Point ratatePointFromPoint(graphics::Point point, int withRotate,
                                                graphics::Size withSize);
};

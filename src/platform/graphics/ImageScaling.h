#pragma once

namespace graphics {
class Image;
}

// Reductions of an image at high quality, without cairo: whole blocks of pixels averaged down
// to within twice the target size, then a tent filter as wide as the scale that remains.
// Colour is averaged premultiplied, so transparent pixels lend no colour.
namespace graphics::ImageScaling {

// Whether `areaAveraged` applies: the size shrinks on one axis and grows on none.
bool isReduction(const Image& source, int width, int height);
// The image reduced to width × height pixels, at scale 1.
Image areaAveraged(const Image& source, int width, int height);

}  // namespace graphics::ImageScaling

#pragma once

#include <string>
#include <vector>

#include "platform/graphics/Image.h"

class LirvaneFilter;

// The pictures a filter shows in the strip and on the order screen: for each name of its
// thumbnail's file names, in order, the application image of that name, else the file of
// that name in the caches' "thumbnail" folder; names that give no picture are skipped.
class FilterThumbnailImages {
  public:
    static std::vector<graphics::Image> imagesOfFilter(const LirvaneFilter& filter);
    // One name: empty when it gives no picture (or is not a plain file name).
    static graphics::Image imageNamed(const std::string& name);
};

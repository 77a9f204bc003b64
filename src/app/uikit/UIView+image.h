#pragma once

#include "platform/graphics/Image.h"

namespace ui {
class View;
}

// A view drawn into a picture.
namespace image {

// The view and its subviews rendered on an opaque ground at its frame size and the
// screen's scale.
graphics::Image imageFromView(ui::View& view);

}  // namespace image

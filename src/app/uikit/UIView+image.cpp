/*
 * Draws a view into an image with a renderer created for that one call, at the main screen's
 * scale.
 */
#include "app/uikit/UIView+image.h"

#include "platform/display/Renderer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"

namespace image {

graphics::Image imageFromView(ui::View& view) {
    display::Renderer renderer;
    return renderer.snapshot(view, ui::Screen::mainScreen().scale(), true);
}

}  // namespace image

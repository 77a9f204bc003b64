#pragma once

#include <filesystem>

#include "platform/graphics/Image.h"

namespace ui {
class View;
}

namespace display {

// Screenshots: a view tree rendered at the screen's scale, and PNG files of images.
class Screenshot {
  public:
    // Lays out what is pending, then renders `root` at `scale` (0: the main screen's).
    static graphics::Image capture(ui::View& root, double scale = 0);
    // Draws `root` as a window shows it, into a frame that is then dropped: the drawing of a
    // start without a window, which needs no image of the frame.
    static void drawOffScreen(ui::View& root, double scale = 0);
    // Writes `image` as PNG, through a temporary file moved into place; false when the
    // image is empty or the file cannot be written.
    static bool writePNG(const graphics::Image& image, const std::filesystem::path& path);
};

}  // namespace display

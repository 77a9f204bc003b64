#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"

namespace graphics {
class Context;
}

namespace imagegen {

// Draws one picture into an image context whose size is the picture's size in points
// (the context's scale gives the 1× and the @2x file).
using DrawFunction = std::function<void(graphics::Context& context, graphics::Size size)>;

// Every picture the generator writes, by resource name. Each subsystem's source file
// registers its own pictures at start-up through Registration, so adding pictures never
// touches a shared file.
class ImageRegistry {
  public:
    struct Entry {
        std::string name;  // resource name without ".png"
        graphics::Size size;
        DrawFunction draw;
        // Pixels per point of the files written: <name>.png at 1, <name>@2x.png at 2.
        std::vector<int> scales = {1, 2};
    };

    static ImageRegistry& shared();

    void add(std::string name, graphics::Size size, DrawFunction draw,
             std::vector<int> scales = {1, 2});
    const std::vector<Entry>& entries() const { return entries_; }
    // Names registered more than once (an error: one of them would be lost).
    std::vector<std::string> duplicateNames() const;

    // The picture drawn at `scale` pixels per point, on a transparent ground.
    static graphics::Image render(const Entry& entry, double scale);

  private:
    std::vector<Entry> entries_;
};

// Registers a picture when the program starts:
//   const imagegen::Registration star("c_post_alert_icon_star", {60, 60}, drawStar);
// A picture of one size in pixels whatever the screen (the application's icons, which the
// desktop asks for by their size) gives the scales {1}: only <name>.png.
struct Registration {
    Registration(std::string name, graphics::Size size, DrawFunction draw,
                 std::vector<int> scales = {1, 2});
};

}  // namespace imagegen

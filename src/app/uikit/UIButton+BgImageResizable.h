#pragma once

#include <string>

#include "platform/graphics/Geometry.h"

namespace ui {
class Button;
}

// A button that takes the size of its title (within bounds) with a resizable background.
namespace BgImageResizable {

// Sets the title (shrinking its font to fit), sizes the button to the title plus the title
// insets clamped to [minimumSize, maximumSize], keeps the left edge (alignment 0), the
// centre (1) or the right edge (2), and makes the normal background resizable with the
// cap insets.
void setTitle(ui::Button& button, const std::string& title, unsigned forState,
              const graphics::EdgeInsets& resizeableInsets, graphics::Size minimumSize,
              graphics::Size maximumSize, long alignment);
void setTitle(ui::Button& button, const std::string& title, unsigned forState,
              const graphics::EdgeInsets& resizeableInsets, graphics::Size minimumSize);

}  // namespace BgImageResizable

#pragma once

#include <optional>
#include <string>

#include "platform/ui/Button.h"

// A button as wide as its title plus 40 points, its background stretched between a
// 30-point left cap and a 10-point right cap.
class PostViewButton : public ui::Button {
  public:
    using ui::Button::Button;

    void setTitle(const std::optional<std::string>& title, unsigned forState);
    void setBackgroundImage(const graphics::Image& image, unsigned forState);
};

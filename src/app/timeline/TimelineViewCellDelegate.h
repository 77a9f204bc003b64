#pragma once

#include <memory>

namespace ui {
class Button;
}

// The screen showing a post cell: told when the photo is tapped.
class TimelineViewCellDelegate {
  public:
    virtual ~TimelineViewCellDelegate() = default;
    virtual void pressImageViewBtn(const std::shared_ptr<ui::Button>& sender) = 0;
};

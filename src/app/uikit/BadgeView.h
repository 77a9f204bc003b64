#pragma once

#include <memory>

#include "platform/graphics/Geometry.h"
#include "platform/ui/View.h"

namespace ui {
class ImageView;
class Label;
}  // namespace ui

// The count badge of tabs and cells: hidden below 1, 22 points wide or the number's
// width plus 10 when that is wider than 14, always centred where it was created.
class BadgeView : public ui::View {
  public:
    explicit BadgeView(const graphics::Rect& frame);

    long badgeCount() const { return _badgeCount; }
    // Stores the count and redraws at once.
    void setBadgeCount(long count);
    // The redraw: shows or hides the badge, sets the number and sizes the badge to it.
    void drawRect(const graphics::Rect& rect) override;

    std::shared_ptr<ui::Label> countLabel() const { return _countlabel; }
    std::shared_ptr<ui::ImageView> backgroundView() const { return _bgView; }

  private:
    void redraw();

    std::shared_ptr<ui::ImageView> _bgView;
    std::shared_ptr<ui::Label> _countlabel;
    graphics::Point _defaultCenter;
    long _badgeCount = 0;
    long _drawnCount = -1;  // the count the badge shows; the renderer redraws only on change
};

/*
 * Draws a white cover with a soft-edged round hole over whatever lies beneath, letting touches
 * through. The hole's rectangle is the shared state: moving or resizing rebuilds it and asks for a
 * redraw, and drawing takes its centre from it.
 */
#include "app/camera/OverlayCircleView.h"

#include "platform/graphics/Color.h"
#include "platform/graphics/Context.h"

OverlayCircleView::OverlayCircleView(const ui::Rect& frame) : ui::View(frame) {
    setOpaque(false);
    setUserInteractionEnabled(false);
    setBackgroundColor(graphics::Color::clear());
    circleCenter_ = {frame.width() / 2, frame.height() / 2};
    holeRect_ = {circleCenter_.x - radius_, circleCenter_.y - radius_, 2 * radius_, 2 * radius_};
}

ui::Point OverlayCircleView::holeCentre() const {
    return {holeRect_.x() + holeRect_.width() / 2, holeRect_.y() + holeRect_.height() / 2};
}

void OverlayCircleView::setCircleCenter(ui::Point centre) {
    circleCenter_ = centre;
    holeRect_ = {centre.x - radius_, centre.y - radius_, 2 * radius_, 2 * radius_};
    setNeedsDisplay();
}

// Resizes around the current centre: a hole centred at (160, 160) given radius 50 gets the
// rectangle (110, 110, 100, 100).
void OverlayCircleView::setRadius(double radius) {
    const ui::Point centre = holeCentre();
    radius_ = radius;
    holeRect_ = {centre.x - radius, centre.y - radius, 2 * radius, 2 * radius};
    setNeedsDisplay();
}

void OverlayCircleView::drawRect(const ui::Rect&) {
    auto* context = graphics::Context::current();
    if (!context)
        return;
    // The white starts at half the radius and is opaque at the full radius: with radius 100, clear
    // up to 50 and half covered at 75.
    const ui::Point centre = holeCentre();
    // Continued past the end circle, so everything outside the hole is white.
    context->drawRadialGradient({{0, graphics::Color(1, 1, 1, 0)}, {1, graphics::Color::white()}},
                                centre, radius_ / 2, centre, radius_, false, true);
}

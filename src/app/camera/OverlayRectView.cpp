#include "app/camera/OverlayRectView.h"

#include <algorithm>
#include <numbers>

#include "platform/graphics/Color.h"
#include "platform/graphics/Context.h"

namespace {

// The veil is laid out for the 320-point preview.
constexpr double kVeilSide = 320;

// Where along a gradient of `length` points the fade over `h` points ends (a band pushed
// past the far end gives a degenerate length: the edge is then white at once).
double fade(double h, double length) {
    return length > 0 ? std::clamp(h / length, 0.0, 1.0) : 0.0;
}

}  // namespace

OverlayRectView::OverlayRectView(const ui::Rect& frame) : ui::View(frame) {
    setOpaque(false);
    setUserInteractionEnabled(false);
    setBackgroundColor(graphics::Color::clear());
}

void OverlayRectView::setBandCenter(ui::Point centre) {
    bandCenter_ = centre;
    setNeedsDisplay();
}

void OverlayRectView::setSizeWidth(double width) {
    sizeWidth_ = width;
    setNeedsDisplay();
}

void OverlayRectView::setAngle(double degrees) {
    angle_ = degrees;
    setNeedsDisplay();
}

void OverlayRectView::drawRect(const ui::Rect&) {
    auto* context = graphics::Context::current();
    if (!context)
        return;
    const double cy = std::min(kVeilSide, bandCenter_.y);
    const double h = sizeWidth_;
    const double top = cy - h / 2;
    const double bottom = cy + h / 2;
    const double mid = kVeilSide / 2;
    context->save();
    if (angle_ != 0) {
        const double pivotX = std::min(kVeilSide, bandCenter_.x);
        context->translate(pivotX, cy);
        context->rotate(angle_ * std::numbers::pi / 180);
        context->translate(-pivotX, -cy);
    }
    const graphics::Color clear(1, 1, 1, 0);
    const graphics::Color white = graphics::Color::white();
    // Each edge fades to white over the band's height; past the fade all is white. Nothing
    // is drawn before a gradient's start, so the band itself stays clear.
    context->drawLinearGradient({{0, clear}, {fade(h, top + mid), white}, {1, white}}, {mid, top},
                                {mid, -mid}, false, true);
    context->drawLinearGradient(
        {{0, clear}, {fade(h, kVeilSide + mid - bottom), white}, {1, white}}, {mid, bottom},
        {mid, kVeilSide + mid}, false, true);
    context->restore();
}

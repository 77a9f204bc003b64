#include "platform/ui/ActivityIndicatorView.h"

#include <algorithm>
#include <numbers>

#include "platform/foundation/Timer.h"
#include "platform/graphics/Context.h"

namespace ui {

namespace {
double sideOf(ActivityIndicatorViewStyle style) {
    return style == ActivityIndicatorViewStyle::WhiteLarge ? 37 : 20;
}
}  // namespace

ActivityIndicatorView::ActivityIndicatorView(ActivityIndicatorViewStyle style)
    : View(Rect(0, 0, sideOf(style), sideOf(style))), style_(style) {
    setHidden(true);
    setUserInteractionEnabled(false);
}

ActivityIndicatorView::ActivityIndicatorView(const Rect& frame)
    : View(frame), style_(ActivityIndicatorViewStyle::White) {
    setHidden(true);
    setUserInteractionEnabled(false);
}

ActivityIndicatorView::~ActivityIndicatorView() {
    if (turner_)
        turner_->invalidate();
}

void ActivityIndicatorView::didMoveToWindow() {
    View::didMoveToWindow();
    updateTurning();
}

void ActivityIndicatorView::updateTurning() {
    const bool turning = animating_ && windowPointer() != nullptr;
    if (turning && !turner_) {
        // The destructor invalidates the timer, so `this` is alive whenever it fires.
        turner_ = foundation::Timer::scheduledTimer(kStepSeconds, true,
                                                    [this](foundation::Timer&) { turn(); });
    } else if (!turning && turner_) {
        turner_->invalidate();
        turner_.reset();
    }
}

void ActivityIndicatorView::turn() {
    step_ = (step_ + 1) % kSpokes;
    // Drawn again only where it can be seen: a spinner in a hidden part of the window
    // costs its window no frame.
    for (const View* view = this; view; view = view->superviewPointer()) {
        if (view->isHidden() || view->alpha() <= 0.01)
            return;
    }
    setNeedsDisplay();
}

void ActivityIndicatorView::setActivityIndicatorViewStyle(ActivityIndicatorViewStyle style) {
    style_ = style;
    setNeedsDisplay();
}

void ActivityIndicatorView::setHidesWhenStopped(bool hides) {
    hidesWhenStopped_ = hides;
    if (!animating_)
        setHidden(hides);
}

void ActivityIndicatorView::startAnimating() {
    animating_ = true;
    setHidden(false);
    BasicAnimation spin;
    spin.keyPath = "transform.rotation.z";
    spin.fromValue = 0.0;
    spin.toValue = 6.283185307179586;
    spin.duration = 1.0;
    spin.repeatCount = kRepeatForever;
    spin.timingFunction = MediaTimingFunction::Linear;
    spin.removedOnCompletion = false;
    layer().addAnimation(spin, "spin");
    updateTurning();
}

void ActivityIndicatorView::stopAnimating() {
    animating_ = false;
    layer().removeAnimationForKey("spin");
    if (hidesWhenStopped_)
        setHidden(true);
    updateTurning();
}

Size ActivityIndicatorView::sizeThatFits(Size) {
    return {sideOf(style_), sideOf(style_)};
}

void ActivityIndicatorView::drawRect(const Rect&) {
    graphics::Context* context = graphics::Context::current();
    if (!context)
        return;
    const graphics::Color ink =
        color_.value_or(style_ == ActivityIndicatorViewStyle::Gray ? graphics::Color::white(0.42)
                                                                   : graphics::Color::white());
    const Rect b = bounds();
    const double radius = std::min(b.width(), b.height()) / 2;
    const double spokeWidth = radius * 0.22;
    const double spokeLength = radius * 0.5;
    context->save();
    context->translate(b.x() + b.width() / 2, b.y() + b.height() / 2);
    context->rotate(2 * std::numbers::pi * step_ / kSpokes);
    for (int k = 0; k < kSpokes; ++k) {
        context->setFillColor(ink);
        context->setAlpha(1.0 - 0.75 * k / (kSpokes - 1));
        context->fillRoundedRect({-spokeWidth / 2, -radius, spokeWidth, spokeLength},
                                 spokeWidth / 2);
        context->rotate(-2 * std::numbers::pi / kSpokes);
    }
    context->restore();
}

}  // namespace ui

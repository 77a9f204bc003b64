#include "platform/ui/ActivityIndicatorView.h"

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
}

void ActivityIndicatorView::stopAnimating() {
    animating_ = false;
    layer().removeAnimationForKey("spin");
    if (hidesWhenStopped_)
        setHidden(true);
}

Size ActivityIndicatorView::sizeThatFits(Size) {
    return {sideOf(style_), sideOf(style_)};
}

}  // namespace ui

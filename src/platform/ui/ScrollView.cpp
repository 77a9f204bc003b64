/*
 * Scrolls by moving the origin of the view's bounds, which is the content offset, and zooms by
 * scaling a view the delegate names. Drags, wheel turns and calls from code all end in
 * setContentOffset, which tells the delegate. Two kinds of motion run on by themselves, one timer
 * step after another: a coast that loses speed, and an eased animation to a fixed target, also
 * used to spring back and to settle pages. decelerating_, animation_ and timer_ say what is
 * running; finishMotion ends a motion and reports it, while stopScrolling ends it in silence.
 */
#include "platform/ui/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/PinchGestureRecognizer.h"
#include "platform/ui/Touch.h"

namespace ui {

namespace {

using S = GestureRecognizerState;

constexpr double kStepInterval = 1.0 / 60.0;
// Below this speed (points per second) a fling stops.
constexpr double kMinimumVelocity = 10.0;
// A lift-off faster than this (points per second) flings on.
constexpr double kFlingVelocity = 50.0;
// Paging: a lift-off this fast turns the page even before half of it has passed.
constexpr double kPageFlipVelocity = 300.0;

double now() {
    return foundation::Clock::current().now();
}

// Cubic ease for t from 0 to 1: fast at first, slow at the end. Half the time covers 0.875 of the
// way.
double easeOut(double t) {
    double u = 1 - t;
    return 1 - u * u * u;
}

}  // namespace

ScrollView::ScrollView() {
    setUp();
}

ScrollView::ScrollView(const Rect& frame) : View(frame) {
    setUp();
}

ScrollView::~ScrollView() {
    cancelTimer();
}

void ScrollView::setUp() {
    setClipsToBounds(true);
    lastBoundsSize_ = bounds().size;
    pan_ = std::make_shared<PanGestureRecognizer>();
    // One finger drags; a second is left to the pinch.
    pan_->setMaximumNumberOfTouches(1);
    pan_->addHandler([this](GestureRecognizer&) { handlePan(); });
    addGestureRecognizer(pan_);
    pinch_ = std::make_shared<PinchGestureRecognizer>();
    pinch_->addHandler([this](GestureRecognizer&) { handlePinch(); });
    addGestureRecognizer(pinch_);
}

void ScrollView::setContentSize(Size size) {
    contentSize_ = size;
}

// The offset is taken as given, with no clamping, because drags and overshoots go past the edges
// on purpose. An unchanged offset returns early, so the delegate hears only of real moves.
void ScrollView::setContentOffset(Point offset) {
    Rect b = bounds();
    if (b.origin == offset)
        return;
    b.origin = offset;
    setBounds(b);
    contentOffsetDidChange();
    if (auto d = delegate())
        d->scrollViewDidScroll(*this);
}

void ScrollView::setContentOffset(Point offset, bool animated) {
    if (!animated) {
        // A running animation asked for by code would overwrite the new offset at its next step,
        // so it is stopped. A coast is left running: it reads the current offset at each step and
        // goes on from the new place.
        if (animation_.active && !animation_.deceleration)
            stopScrolling();
        setContentOffset(offset);
        return;
    }
    stopScrolling();
    animateTo(offset, false);
}

// Only stores the insets. The content does not move until something sets the offset, so a caller
// that shrinks an inset must scroll back itself.
void ScrollView::setContentInset(const EdgeInsets& insets) {
    contentInset_ = insets;
}

// Moves as little as will do. With a height of 400 and an offset of 0, a rect from 500 to 550
// gives 150. A rect that starts before the visible part is aligned by its start, even if it is too
// long to fit.
void ScrollView::scrollRectToVisible(const Rect& rect, bool animated) {
    Point offset = contentOffset();
    Size size = bounds().size;
    if (rect.x() < offset.x)
        offset.x = rect.x();
    else if (RectGetMaxX(rect) > offset.x + size.width)
        offset.x = RectGetMaxX(rect) - size.width;
    if (rect.y() < offset.y)
        offset.y = rect.y();
    else if (RectGetMaxY(rect) > offset.y + size.height)
        offset.y = RectGetMaxY(rect) - size.height;
    setContentOffset(clampedOffset(offset), animated);
}

Point ScrollView::minimumContentOffset() const {
    return {-contentInset_.left, -contentInset_.top};
}

// Never less than the minimum, which clampedOffset relies on since std::clamp needs ordered
// limits. Content 300 high in a 568 high view with a top inset of 64 gets -64 for both, so it
// rests at the top.
Point ScrollView::maximumContentOffset() const {
    Size size = bounds().size;
    Point min = minimumContentOffset();
    return {std::max(min.x, contentSize_.width + contentInset_.right - size.width),
            std::max(min.y, contentSize_.height + contentInset_.bottom - size.height)};
}

void ScrollView::setScrollEnabled(bool enabled) {
    scrollEnabled_ = enabled;
    pan_->setEnabled(enabled);
}

void ScrollView::flashScrollIndicators() {
    indicatorsUntil_ = now() + 0.75;
}

namespace {
// One flag shared by all scroll views; startDeceleration reads it to shorten coasts.
bool gDesktopPointer = false;
}

void ScrollView::setDesktopPointer(bool on) {
    gDesktopPointer = on;
}

bool ScrollView::isDesktopPointer() {
    return gDesktopPointer;
}

bool ScrollView::movesSideways() const {
    return contentSize_.width + contentInset_.left + contentInset_.right > bounds().size.width;
}

bool ScrollView::movesUpAndDown() const {
    return contentSize_.height + contentInset_.top + contentInset_.bottom > bounds().size.height;
}

// Gives the part of a wheel turn this view can use. Shift turns {0, 30} into {30, 0}, as does a
// view that moves only sideways unless pastUpAndDown is set. A direction that cannot scroll, or
// already rests at the edge being pushed, comes back as 0.
Point ScrollView::wheelStep(Point turn, bool shift, bool pastUpAndDown) const {
    Point step = turn;
    if (shift || (step.x == 0 && !pastUpAndDown && movesOnlySideways()))
        step = {step.x + step.y, 0};
    // From where the content rests: a wheel does not pull past the edges.
    const Point resting = clampedOffset(contentOffset());
    const Point min = minimumContentOffset(), max = maximumContentOffset();
    if (!canScrollHorizontally() || (step.x < 0 && resting.x <= min.x) ||
        (step.x > 0 && resting.x >= max.x))
        step.x = 0;
    if (!canScrollVertically() || (step.y < 0 && resting.y <= min.y) ||
        (step.y > 0 && resting.y >= max.y))
        step.y = 0;
    return step;
}

// Returns true only if the offset changes. The step counts from the clamped offset: at -20 with a
// minimum of 0, a step of 10 lands on 10, not -10. Any running motion ends without a notice to the
// delegate.
bool ScrollView::scrollByWheel(Point turn, bool shift, bool pastUpAndDown) {
    if (!scrollEnabled_ || pagingEnabled_)
        return false;
    const Point step = wheelStep(turn, shift, pastUpAndDown);
    const Point from = contentOffset();
    const Point resting = clampedOffset(from);
    const Point to = clampedOffset({resting.x + step.x, resting.y + step.y});
    if (to == from)
        return false;
    stopScrolling();
    setContentOffset(to);
    return true;
}

bool ScrollView::stopForTouch(const std::shared_ptr<Touch>& touch) {
    // Only a coast: a spring back from past an edge or a page settling comes to rest by
    // itself in a moment.
    if (!decelerating_ || animation_.active)
        return false;
    // Remembered before finishMotion calls the delegate, so gestureRecognizerShouldBegin already
    // knows this touch. finishMotion is used because a stopped coast must still report its end.
    stoppingTouch_ = touch;
    finishMotion();
    return true;
}

bool ScrollView::gestureRecognizerShouldBegin(GestureRecognizer& recognizer) {
    // The finger that stopped a coast is for dragging only: it selects nothing.
    if (auto stopping = stoppingTouch_.lock();
        stopping && &recognizer != pan_.get() && &recognizer != pinch_.get()) {
        // Only recognisers that track the stopping touch are refused; other fingers may still
        // start theirs.
        const auto& touches = recognizer.trackedTouches();
        if (std::find(touches.begin(), touches.end(), stopping) != touches.end())
            return false;
    }
    if (&recognizer == pan_.get()) {
        if (!canScrollHorizontally() && !canScrollVertically())
            return false;
        // A drag plainly across the one way this view scrolls is not its own: it stays with
        // the recognisers around it (a right swipe that goes back over a list).
        const Point moved = pan_->translationInView(this);
        // Twice as far one way as the other counts as plainly across: in a view that scrolls only
        // up and down, a move of {30, 10} is refused and {15, 10} is accepted.
        if (std::fabs(moved.x) > 2 * std::fabs(moved.y) && !canScrollHorizontally())
            return false;
        if (std::fabs(moved.y) > 2 * std::fabs(moved.x) && !canScrollVertically())
            return false;
    }
    return View::gestureRecognizerShouldBegin(recognizer);
}

// Unlike movesSideways, this is also true for content that fits when the view is set to bounce
// anyway.
bool ScrollView::canScrollHorizontally() const {
    return alwaysBounceHorizontal_ ||
           contentSize_.width + contentInset_.left + contentInset_.right > bounds().size.width;
}

bool ScrollView::canScrollVertically() const {
    return alwaysBounceVertical_ ||
           contentSize_.height + contentInset_.top + contentInset_.bottom > bounds().size.height;
}

Point ScrollView::clampedOffset(Point offset) const {
    Point min = minimumContentOffset();
    Point max = maximumContentOffset();
    return {std::clamp(offset.x, min.x, max.x), std::clamp(offset.y, min.y, max.y)};
}

// Halves whatever lies past an edge: with a minimum of 0, a target of -40 shows as -20. Without
// bouncing the offset stops at the edge.
Point ScrollView::rubberBandedOffset(Point offset) const {
    Point clamped = clampedOffset(offset);
    if (!bounces_)
        return clamped;
    return {clamped.x + (offset.x - clamped.x) * 0.5, clamped.y + (offset.y - clamped.y) * 0.5};
}

void ScrollView::handlePan() {
    switch (pan_->state()) {
        case S::Began: {
            stopScrolling();
            tracking_ = true;
            dragging_ = true;
            // Each move is worked out from this start and the whole translation, not from the last
            // offset; otherwise the halving past an edge would be applied again on every move.
            dragStartOffset_ = contentOffset();
            if (auto d = delegate())
                d->scrollViewWillBeginDragging(*this);
            [[fallthrough]];
        }
        case S::Changed: {
            Point t = pan_->translationInView(static_cast<const View*>(nullptr));
            Point target = dragStartOffset_;
            bool horizontal = canScrollHorizontally();
            bool vertical = canScrollVertically();
            // The lock is chosen afresh at each move from the whole translation, so the axis can
            // change during a drag. A tie goes to vertical.
            if (directionalLock_ && horizontal && vertical) {
                if (std::abs(t.x) > std::abs(t.y))
                    vertical = false;
                else
                    horizontal = false;
            }
            if (horizontal)
                target.x -= t.x;
            if (vertical)
                target.y -= t.y;
            Point banded = rubberBandedOffset(target);
            // An axis that takes no part keeps its present offset, because rubber banding could
            // shift it if it lies outside the limits.
            if (!horizontal)
                banded.x = contentOffset().x;
            if (!vertical)
                banded.y = contentOffset().y;
            setContentOffset(banded);
            break;
        }
        case S::Ended:
        case S::Cancelled: {
            tracking_ = false;
            dragging_ = false;
            Point v = pan_->velocityInView(static_cast<const View*>(nullptr));
            // The offset runs against the finger, so the velocity is negated: a finger moving up
            // raises offset.y.
            Point velocity{canScrollHorizontally() ? -v.x : 0, canScrollVertically() ? -v.y : 0};
            Point offset = contentOffset();
            bool outside = !(clampedOffset(offset) == offset);
            bool fling = std::hypot(velocity.x, velocity.y) > kFlingVelocity;
            bool decelerate = pagingEnabled_ || outside || fling;
            // Called before any target is computed. A delegate that raises the inset here, as a
            // refresh header does when its owner forwards this call, changes the limits, and the
            // spring back below then stops at the new edge.
            if (auto d = delegate())
                d->scrollViewDidEndDragging(*this, decelerate);
            if (!decelerate)
                break;
            decelerating_ = true;
            if (auto d = delegate())
                d->scrollViewWillBeginDecelerating(*this);
            if (!decelerating_)
                break;  // stopped by the delegate
            if (pagingEnabled_) {
                Size page = bounds().size;
                // Picks the page to settle on, at most one away from where the drag began. With
                // pages of 320 and a start at 320, letting go at 400 rounds to page 1 and returns
                // to 320, but a velocity of 500 raises it to page 2, at 640. A size of 0 leaves
                // the offset alone.
                auto pageTarget = [&](double off, double start, double vel, double size) {
                    if (size <= 0)
                        return off;
                    double startPage = std::round(start / size);
                    double page = std::round(off / size);
                    if (vel > kPageFlipVelocity)
                        page = std::max(page, startPage + 1);
                    if (vel < -kPageFlipVelocity)
                        page = std::min(page, startPage - 1);
                    page = std::clamp(page, startPage - 1, startPage + 1);
                    return page * size;
                };
                Point target{pageTarget(offset.x, dragStartOffset_.x, velocity.x, page.width),
                             pageTarget(offset.y, dragStartOffset_.y, velocity.y, page.height)};
                animateTo(clampedOffset(target), true);
            } else if (outside || !fling) {
                // Past an edge even a fast lift-off springs back rather than coasts.
                animateTo(clampedOffset(offset), true);
            } else {
                startDeceleration(velocity);
            }
            break;
        }
        default:
            break;
    }
}

void ScrollView::startDeceleration(Point velocity) {
    coastRate_ = decelerationRate_;
    if (gDesktopPointer) {
        coastRate_ = std::min(coastRate_, kDesktopDecelerationRate);
        const double speed = std::hypot(velocity.x, velocity.y);
        // Both parts are scaled by the same factor, so the coast is slowed without changing
        // direction.
        if (speed > kDesktopMaximumCoastVelocity) {
            velocity.x *= kDesktopMaximumCoastVelocity / speed;
            velocity.y *= kDesktopMaximumCoastVelocity / speed;
        }
    }
    velocity_ = velocity;
    // Must be empty for a coast, since the timer runs an active animation in preference to a
    // deceleration step.
    animation_ = {};
    lastStepTime_ = now();
    scheduleStep();
}

// The rate is the share of speed kept per millisecond. The distance is the exact integral of the
// fading speed, so uneven steps do not change the path. At a rate of 0.998 and 1000 points per
// second, a step of 1/60 second moves about 16.4 points and leaves a speed of about 967.
void ScrollView::decelerationStep() {
    double t = now();
    double dt = std::max(t - lastStepTime_, 0.0);
    lastStepTime_ = t;
    // A rate of 1 would make k zero and the divisions below meaningless; 0 has no logarithm.
    double rate = std::clamp(coastRate_, 0.5, 0.99999);
    double k = 1000.0 * std::log(rate);  // negative
    double keep = std::exp(k * dt);
    Point offset = contentOffset();
    offset.x += velocity_.x * (keep - 1) / k;
    offset.y += velocity_.y * (keep - 1) / k;
    velocity_ = {velocity_.x * keep, velocity_.y * keep};
    Point clamped = clampedOffset(offset);
    if (!(clamped == offset)) {
        // Hit an edge: overshoot a little when bouncing, then spring back.
        setContentOffset(rubberBandedOffset(offset));
        velocity_ = {};
        // setContentOffset calls the delegate, which may have stopped the motion, so the flag is
        // read again before going on.
        if (decelerating_)
            animateTo(clamped, true);
        return;
    }
    setContentOffset(offset);
    if (!decelerating_)
        return;
    if (std::hypot(velocity_.x, velocity_.y) < kMinimumVelocity) {
        finishMotion();
        return;
    }
    scheduleStep();
}

// For a settling motion the caller sets decelerating_ first, and finishMotion then reports the end
// of deceleration rather than of an animation.
void ScrollView::animateTo(Point target, bool isDeceleration) {
    cancelTimer();
    animation_.active = true;
    animation_.deceleration = isDeceleration;
    animation_.from = contentOffset();
    animation_.to = target;
    animation_.start = now();
    animation_.duration = kScrollAnimationDuration;
    velocity_ = {};
    // With no distance to cover, or no shared owner for the timer to hold weakly, it jumps to the
    // target and reports the end at once.
    if (animation_.from == target || !self<ScrollView>()) {
        setContentOffset(target);
        finishMotion();
        return;
    }
    scheduleStep();
}

// Progress comes from the clock, not from counting steps, so a late step jumps ahead and the
// duration holds. The last step sets the target itself, free of rounding.
void ScrollView::animationStep() {
    double t = animation_.duration > 0 ? (now() - animation_.start) / animation_.duration : 1;
    if (t >= 1) {
        setContentOffset(animation_.to);
        finishMotion();
        return;
    }
    double e = easeOut(t);
    Point from = animation_.from, to = animation_.to;
    setContentOffset({from.x + (to.x - from.x) * e, from.y + (to.y - from.y) * e});
    // The delegate may have stopped or replaced the animation during the call above.
    if (animation_.active)
        scheduleStep();
}

// Keeps at most one step pending. The timer holds the view weakly, so a waiting step does not keep
// it alive, while the locked pointer keeps it alive during the step.
void ScrollView::scheduleStep() {
    cancelTimer();
    std::weak_ptr<ScrollView> weak = self<ScrollView>();
    if (weak.expired())
        return;
    timer_ = foundation::RunLoop::main().schedule(now() + kStepInterval, [this, weak] {
        auto keep = weak.lock();
        if (!keep)
            return;
        // This timer has fired, so its id is cleared before the step can cancel or replace it. The
        // animation is tested first because a spring back has both flags set.
        timer_ = 0;
        if (animation_.active)
            animationStep();
        else if (decelerating_)
            decelerationStep();
    });
}

void ScrollView::cancelTimer() {
    if (timer_)
        foundation::RunLoop::main().cancel(timer_);
    timer_ = 0;
}

// What ended is noted and all state cleared before the delegate is called, so a new scroll started
// from the callback is not wiped out. At most one notice is sent.
void ScrollView::finishMotion() {
    cancelTimer();
    bool wasAnimation = animation_.active && !animation_.deceleration;
    animation_ = {};
    velocity_ = {};
    if (decelerating_) {
        decelerating_ = false;
        if (auto d = delegate())
            d->scrollViewDidEndDecelerating(*this);
    } else if (wasAnimation) {
        if (auto d = delegate())
            d->scrollViewDidEndScrollingAnimation(*this);
    }
}

void ScrollView::stopScrolling() {
    cancelTimer();
    animation_ = {};
    velocity_ = {};
    decelerating_ = false;
}

void ScrollView::layoutSubviews() {
    View::layoutSubviews();
    lastBoundsSize_ = bounds().size;
    contentOffsetDidChange();
}

// Zooming.

void ScrollView::applyZoom(double scale) {
    auto d = delegate();
    auto view = d ? d->viewForZoomingInScrollView(*this) : nullptr;
    if (!view)
        return;
    zoomScale_ = scale;
    Size size = view->bounds().size;
    view->setTransform(AffineTransform::makeScale(scale, scale));
    // The transform scales about the centre, so the centre moves to keep the top left corner at
    // the content's origin. A 320 by 400 view at scale 2 is centred on {320, 400} in content of
    // 640 by 800.
    view->setCenter({size.width * scale / 2, size.height * scale / 2});
    contentSize_ = {size.width * scale, size.height * scale};
    d->scrollViewDidZoom(*this);
}

void ScrollView::setZoomScale(double scale) {
    setZoomScale(scale, false);
}

void ScrollView::setZoomScale(double scale, bool animated) {
    auto d = delegate();
    auto view = d ? d->viewForZoomingInScrollView(*this) : nullptr;
    if (!view)
        return;
    // Keep the middle of what is shown in the middle.
    Size bs = bounds().size;
    // Dividing by the present scale turns the middle into the zoomed view's own coordinates:
    // offset 100, width 320 and scale 2 give 130.
    zoomAbout(view, scale,
              {(contentOffset().x + bs.width / 2) / zoomScale_,
               (contentOffset().y + bs.height / 2) / zoomScale_},
              animated);
}

void ScrollView::zoomToRect(const Rect& rect, bool animated) {
    auto d = delegate();
    auto view = d ? d->viewForZoomingInScrollView(*this) : nullptr;
    if (!view || rect.width() <= 0 || rect.height() <= 0)
        return;
    Size bs = bounds().size;
    // The smaller ratio lets the whole rect fit: 160 by 100 in a view of 320 by 568 gives 2, not
    // 5.68.
    double scale = std::min(bs.width / rect.width(), bs.height / rect.height());
    zoomAbout(view, scale, {RectGetMidX(rect), RectGetMidY(rect)}, animated);
}

void ScrollView::zoomAbout(const std::shared_ptr<View>& view, double scale, Point mid,
                           bool animated) {
    scale = std::clamp(scale, minimumZoomScale_, std::max(minimumZoomScale_, maximumZoomScale_));
    Size bs = bounds().size;
    // The zoom comes first because it sets the content size that the clamping uses. A middle of
    // 130 at scale 3 in a width of 320 gives an offset of 230.
    auto apply = [this, scale, mid, bs] {
        applyZoom(scale);
        setContentOffset(
            clampedOffset({mid.x * scale - bs.width / 2, mid.y * scale - bs.height / 2}));
    };
    if (!animated) {
        apply();
        if (auto dd = delegate())
            dd->scrollViewDidEndZooming(*this, view.get(), zoomScale_);
        return;
    }
    std::weak_ptr<ScrollView> weak = self<ScrollView>();
    std::weak_ptr<View> weakView = view;
    View::animateWithDuration(kScrollAnimationDuration, apply, [weak, weakView](bool) {
        auto me = weak.lock();
        if (!me)
            return;
        auto v = weakView.lock();
        if (auto dd = me->delegate())
            dd->scrollViewDidEndZooming(*me, v.get(), me->zoomScale_);
    });
}

void ScrollView::handlePinch() {
    auto d = delegate();
    auto view = d ? d->viewForZoomingInScrollView(*this) : nullptr;
    // Equal limits leave nothing to zoom, and this also guarantees ordered limits for the clamps
    // below.
    if (!view || maximumZoomScale_ <= minimumZoomScale_)
        return;
    switch (pinch_->state()) {
        case S::Began:
            stopScrolling();
            zooming_ = true;
            pinchStartScale_ = zoomScale_;
            d->scrollViewWillBeginZooming(*this, view.get());
            [[fallthrough]];
        case S::Changed: {
            // The recogniser's scale is applied to the scale at the pinch's start, so repeated
            // moves do not compound.
            double scale = pinchStartScale_ * pinch_->scale();
            double lo = minimumZoomScale_, hi = maximumZoomScale_;
            // Past a limit only half the excess shows: with a maximum of 3, a pinch to 4 gives
            // 3.5.
            if (bouncesZoom_) {
                if (scale < lo)
                    scale = lo - (lo - scale) * 0.5;
                if (scale > hi)
                    scale = hi + (scale - hi) * 0.5;
            } else {
                scale = std::clamp(scale, lo, hi);
            }
            applyZoom(scale);
            break;
        }
        case S::Ended:
        case S::Cancelled:
            zooming_ = false;
            // A scale stretched past its limits snaps back without animation. That can shrink the
            // content, so the offset is clamped afterwards, and the delegate hears the final
            // scale.
            applyZoom(std::clamp(zoomScale_, minimumZoomScale_, maximumZoomScale_));
            setContentOffset(clampedOffset(contentOffset()));
            d->scrollViewDidEndZooming(*this, view.get(), zoomScale_);
            break;
        default:
            break;
    }
}

}  // namespace ui

#include "platform/ui/View.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/MainThread.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Appearance.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ViewAnimation.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace ui {

namespace {

std::weak_ptr<int>& layoutToken() {
    static std::weak_ptr<int> token;
    return token;
}

// One layout pass per turn of the main loop, however many views asked.
void scheduleLayoutPass() {
    if (!layoutToken().expired())
        return;
    auto token = std::make_shared<int>(0);
    layoutToken() = token;
    foundation::RunLoop::main().post([token] { View::layoutPendingViews(); });
}

}  // namespace

View::View() : layer_(this) {}

View::View(const Rect& frame) : layer_(this) {
    bounds_ = Rect(0, 0, frame.size.width, frame.size.height);
    center_ = {frame.origin.x + frame.size.width / 2, frame.origin.y + frame.size.height / 2};
}

View::~View() {
    for (auto& sub : subviews_)
        sub->superview_ = nullptr;
    for (auto& r : recognizers_)
        r->setView(nullptr);
}

Rect View::frame() const {
    Rect local(-bounds_.size.width / 2, -bounds_.size.height / 2, bounds_.size.width,
               bounds_.size.height);
    Rect r = transform_.isIdentity() ? local : RectApplyAffineTransform(local, transform_);
    r.origin.x += center_.x;
    r.origin.y += center_.y;
    return r;
}

void View::setFrame(const Rect& frame) {
    Rect f = RectStandardize(frame);
    Point newCenter{f.origin.x + f.size.width / 2, f.origin.y + f.size.height / 2};
    if (transform_.isIdentity() &&
        (f.size.width != bounds_.size.width || f.size.height != bounds_.size.height)) {
        Rect b = bounds_;
        b.size = f.size;
        setBounds(b);
    }
    setCenter(newCenter);
}

void View::setBounds(const Rect& bounds) {
    if (bounds == bounds_)
        return;
    Rect old = bounds_;
    bounds_ = bounds;
    invalidateWindow();
    ViewAnimation::record(*this, "bounds", old, bounds);
    if (old.size != bounds.size) {
        resizeSubviews(old.size);
        setNeedsLayout();
    } else if (old.origin != bounds.origin) {
        setNeedsLayout();
    }
}

void View::setCenter(const Point& center) {
    if (center == center_)
        return;
    Point old = center_;
    center_ = center;
    invalidateWindow();
    ViewAnimation::record(*this, "position", old, center);
}

void View::setTransform(const AffineTransform& transform) {
    if (transform == transform_)
        return;
    auto old = transform_;
    transform_ = transform;
    invalidateWindow();
    ViewAnimation::record(*this, "transform", old, transform);
}

void View::setAlpha(double alpha) {
    alpha = std::clamp(alpha, 0.0, 1.0);
    if (alpha == alpha_)
        return;
    double old = alpha_;
    alpha_ = alpha;
    invalidateWindow();
    ViewAnimation::record(*this, "opacity", old, alpha);
}

void View::setHidden(bool hidden) {
    if (hidden == hidden_)
        return;
    hidden_ = hidden;
    setNeedsDisplay();
}

void View::setBackgroundColor(const std::optional<graphics::Color>& color) {
    if (color == backgroundColor_)
        return;
    auto old = backgroundColor_.value_or(graphics::Color::clear());
    backgroundColor_ = color;
    ViewAnimation::record(*this, "backgroundColor", old, color.value_or(graphics::Color::clear()));
    setNeedsDisplay();
}

void View::setContentMode(ContentMode mode) {
    contentMode_ = mode;
    setNeedsDisplay();
}

void View::setTintColor(const std::optional<graphics::Color>& color) {
    if (color == tintColor_)
        return;
    tintColor_ = color;
    setNeedsDisplay();
}

void View::setNeedsDisplay() {
    foundation::dispatch::assertMainThread();
    needsDisplay_ = true;
    invalidateWindow();
}

void View::setNeedsDisplayInRect(const Rect& rect) {
    foundation::dispatch::assertMainThread();
    needsDisplay_ = true;
    Window* window = windowPointer();
    if (!window)
        return;
    // Where the renderer puts the area: each view maps its bounds through its transforms
    // (its own after its layer's, about its centre) to its centre in its superview.
    Rect area = rect;
    for (const View* v = this; v; v = v->superview_) {
        if (v->clipsToBounds())
            area = RectIntersection(area, v->bounds_);
        if (RectIsNull(area) || RectIsEmpty(area))
            return;
        const Rect& b = v->bounds_;
        const auto moved =
            AffineTransform::makeTranslation(-b.origin.x - b.size.width / 2,
                                             -b.origin.y - b.size.height / 2)
                .concat(v->layer_.affineTransform())
                .concat(v->transform_)
                .concat(AffineTransform::makeTranslation(v->center_.x, v->center_.y));
        area = RectApplyAffineTransform(area, moved);
        if (v == window)
            break;
    }
    // The window is drawn with its frame's origin at the top left.
    window->setNeedsRenderIn(
        RectOffset(area, -window->frame().origin.x, -window->frame().origin.y));
}

void View::invalidateWindow() {
    if (auto* w = windowPointer())
        w->setNeedsRender();
}

std::optional<graphics::Color> View::tintColor() const {
    for (const View* v = this; v; v = v->superview_) {
        if (v->tintColor_)
            return v->tintColor_;
    }
    return std::nullopt;
}

std::shared_ptr<View> View::viewWithTag(long tag) {
    if (tag_ == tag)
        return self<View>();
    for (auto& sub : subviews_) {
        if (auto found = sub->viewWithTag(tag))
            return found;
    }
    return nullptr;
}

std::shared_ptr<View> View::superview() const {
    return superview_ ? superview_->self<View>() : nullptr;
}

Window* View::windowPointer() const {
    for (const View* v = this; v; v = v->superview_) {
        if (auto* w = dynamic_cast<const Window*>(v))
            return const_cast<Window*>(w);
    }
    return nullptr;
}

std::shared_ptr<Window> View::window() const {
    auto* w = windowPointer();
    return w ? w->self<Window>() : nullptr;
}

void View::attach(const std::shared_ptr<View>& view, std::size_t index) {
    foundation::dispatch::assertMainThread();
    if (!view || view.get() == this || isDescendantOfView(view.get()))
        return;
    auto keep = view;
    if (view->superview_ == this) {
        auto it = std::find(subviews_.begin(), subviews_.end(), view);
        auto from = static_cast<std::size_t>(it - subviews_.begin());
        subviews_.erase(it);
        if (index > from)
            --index;
        subviews_.insert(subviews_.begin() + std::min(index, subviews_.size()), view);
        invalidateWindow();
        return;
    }
    Window* oldWindow = view->windowPointer();
    Window* newWindow = windowPointer();
    view->willMoveToSuperview(this);
    if (oldWindow != newWindow)
        view->notifyWillMoveToWindow(newWindow);
    if (view->superview_)
        view->superview_->detachSubview(view.get());
    subviews_.insert(subviews_.begin() + std::min(index, subviews_.size()), view);
    view->superview_ = this;
    invalidateWindow();
    view->setNeedsLayout();
    if (oldWindow != newWindow)
        view->notifyDidMoveToWindow();
    view->didMoveToSuperview();
    didAddSubview(view.get());
    setNeedsLayout();
}

void View::detachSubview(View* view) {
    willRemoveSubview(view);
    invalidateWindow();
    auto it = std::find_if(subviews_.begin(), subviews_.end(),
                           [&](const auto& s) { return s.get() == view; });
    if (it != subviews_.end())
        subviews_.erase(it);
    view->superview_ = nullptr;
}

void View::notifyWillMoveToWindow(Window* newWindow) {
    willMoveToWindow(newWindow);
    for (auto& sub : std::vector<std::shared_ptr<View>>(subviews_))
        sub->notifyWillMoveToWindow(newWindow);
}

void View::notifyDidMoveToWindow() {
    auto keep = self<View>();
    didMoveToWindow();
    if (windowPointer()) {
        Appearance::applyTo(*this);
        setNeedsLayout();
    }
    if (viewController_)
        viewController_->viewDidMoveToWindow();
    for (auto& sub : std::vector<std::shared_ptr<View>>(subviews_))
        sub->notifyDidMoveToWindow();
}

void View::didMoveToWindow() {}

void View::addSubview(const std::shared_ptr<View>& view) {
    attach(view, subviews_.size());
}

void View::insertSubview(const std::shared_ptr<View>& view, long atIndex) {
    attach(view, static_cast<std::size_t>(std::max(0L, atIndex)));
}

void View::insertSubviewAboveSubview(const std::shared_ptr<View>& view,
                                     const std::shared_ptr<View>& sibling) {
    auto it = std::find(subviews_.begin(), subviews_.end(), sibling);
    if (it == subviews_.end())
        return addSubview(view);
    attach(view, static_cast<std::size_t>(it - subviews_.begin()) + 1);
}

void View::insertSubviewBelowSubview(const std::shared_ptr<View>& view,
                                     const std::shared_ptr<View>& sibling) {
    auto it = std::find(subviews_.begin(), subviews_.end(), sibling);
    if (it == subviews_.end())
        return addSubview(view);
    attach(view, static_cast<std::size_t>(it - subviews_.begin()));
}

void View::removeFromSuperview() {
    foundation::dispatch::assertMainThread();
    View* parent = superview_;
    if (!parent)
        return;
    auto keep = self<View>();
    Window* oldWindow = windowPointer();
    willMoveToSuperview(nullptr);
    if (oldWindow)
        notifyWillMoveToWindow(nullptr);
    parent->detachSubview(this);
    if (oldWindow)
        notifyDidMoveToWindow();
    didMoveToSuperview();
}

void View::bringSubviewToFront(const std::shared_ptr<View>& view) {
    foundation::dispatch::assertMainThread();
    auto it = std::find(subviews_.begin(), subviews_.end(), view);
    if (it == subviews_.end())
        return;
    auto keep = *it;
    subviews_.erase(it);
    subviews_.push_back(keep);
    invalidateWindow();
}

void View::sendSubviewToBack(const std::shared_ptr<View>& view) {
    foundation::dispatch::assertMainThread();
    auto it = std::find(subviews_.begin(), subviews_.end(), view);
    if (it == subviews_.end())
        return;
    auto keep = *it;
    subviews_.erase(it);
    subviews_.insert(subviews_.begin(), keep);
    invalidateWindow();
}

void View::exchangeSubviewAtIndex(long index, long withSubviewAtIndex) {
    foundation::dispatch::assertMainThread();
    auto n = static_cast<long>(subviews_.size());
    if (index < 0 || index >= n || withSubviewAtIndex < 0 || withSubviewAtIndex >= n)
        return;
    std::swap(subviews_[index], subviews_[withSubviewAtIndex]);
    invalidateWindow();
}

bool View::isDescendantOfView(const View* view) const {
    for (const View* v = this; v; v = v->superview_) {
        if (v == view)
            return true;
    }
    return false;
}

Point View::convertPointToSuperview(Point p) const {
    Point local{p.x - bounds_.origin.x - bounds_.size.width / 2,
                p.y - bounds_.origin.y - bounds_.size.height / 2};
    Point t = transform_.isIdentity() ? local : PointApplyAffineTransform(local, transform_);
    return {t.x + center_.x, t.y + center_.y};
}

Point View::convertPointFromSuperview(Point p) const {
    Point q{p.x - center_.x, p.y - center_.y};
    if (!transform_.isIdentity())
        q = PointApplyAffineTransform(q, transform_.invert());
    return {q.x + bounds_.origin.x + bounds_.size.width / 2,
            q.y + bounds_.origin.y + bounds_.size.height / 2};
}

namespace {

// The coordinates of the root of `view`'s tree: its window's, or those of the
// top-most view when it is in no window.
bool isRoot(const View* v) {
    return !v->superviewPointer() || dynamic_cast<const Window*>(v);
}

Point toRoot(const View* view, Point p) {
    for (const View* v = view; !isRoot(v); v = v->superviewPointer())
        p = v->convertPointToSuperview(p);
    return p;
}

Point fromRoot(const View* view, Point p) {
    std::vector<const View*> chain;
    for (const View* v = view; !isRoot(v); v = v->superviewPointer())
        chain.push_back(v);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        p = (*it)->convertPointFromSuperview(p);
    return p;
}

template <class F>
Rect convertCorners(const Rect& r, F f) {
    Rect s = RectStandardize(r);
    Point c[4] = {f(s.origin), f(Point{s.origin.x + s.size.width, s.origin.y}),
                  f(Point{s.origin.x, s.origin.y + s.size.height}),
                  f(Point{s.origin.x + s.size.width, s.origin.y + s.size.height})};
    double x1 = c[0].x, x2 = c[0].x, y1 = c[0].y, y2 = c[0].y;
    for (auto& p : c) {
        x1 = std::min(x1, p.x);
        x2 = std::max(x2, p.x);
        y1 = std::min(y1, p.y);
        y2 = std::max(y2, p.y);
    }
    return Rect(x1, y1, x2 - x1, y2 - y1);
}

}  // namespace

Point View::convertPointToView(Point point, const View* view) const {
    Point p = toRoot(this, point);
    return view ? fromRoot(view, p) : p;
}

Point View::convertPointFromView(Point point, const View* view) const {
    Point p = view ? toRoot(view, point) : point;
    return fromRoot(this, p);
}

Rect View::convertRectToView(const Rect& rect, const View* view) const {
    return convertCorners(rect, [&](Point p) { return convertPointToView(p, view); });
}

Rect View::convertRectFromView(const Rect& rect, const View* view) const {
    return convertCorners(rect, [&](Point p) { return convertPointFromView(p, view); });
}

bool View::pointInside(Point point, const Event*) {
    return RectContainsPoint(bounds_, point);
}

std::shared_ptr<View> View::hitTest(Point point, const Event* withEvent) {
    if (hidden_ || !userInteractionEnabled_ || alpha_ < 0.01)
        return nullptr;
    if (layer_.blocksInteraction())
        return nullptr;
    if (!pointInside(point, withEvent))
        return nullptr;
    auto children = subviews_;
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        Point p = (*it)->convertPointFromSuperview(point);
        if (auto hit = (*it)->hitTest(p, withEvent))
            return hit;
    }
    return self<View>();
}

void View::layoutSubviews() {}

void View::setNeedsLayout() {
    foundation::dispatch::assertMainThread();
    needsLayout_ = true;
    invalidateWindow();
    scheduleLayoutPass();
}

void View::runLayout() {
    needsLayout_ = false;
    auto keep = self<View>();
    if (viewController_)
        viewController_->viewWillLayoutSubviews();
    layoutSubviews();
    if (viewController_)
        viewController_->viewDidLayoutSubviews();
}

void View::layoutIfNeeded() {
    foundation::dispatch::assertMainThread();
    auto keep = self<View>();
    if (needsLayout_)
        runLayout();
    for (auto& sub : std::vector<std::shared_ptr<View>>(subviews_))
        sub->layoutIfNeeded();
}

void View::layoutPendingViews() {
    for (auto& window : Window::allWindows())
        window->layoutIfNeeded();
}

Size View::sizeThatFits(Size) {
    return bounds_.size;
}

void View::sizeToFit() {
    Size s = sizeThatFits(bounds_.size);
    Rect f = frame();
    f.size = s;
    setFrame(f);
}

void View::resizeSubviews(Size oldSize) {
    if (!autoresizesSubviews_)
        return;
    double dw = bounds_.size.width - oldSize.width;
    double dh = bounds_.size.height - oldSize.height;
    for (auto& sub : subviews_) {
        unsigned m = sub->autoresizingMask_;
        if (m == ViewAutoresizingNone)
            continue;
        Rect f = sub->frame();
        auto distribute = [](double delta, double total, bool flexA, double a, bool flexB, double b,
                             bool flexC, double c, double& outA, double& outB) {
            (void)total;
            double sum = (flexA ? a : 0) + (flexB ? b : 0) + (flexC ? c : 0);
            int count = int(flexA) + int(flexB) + int(flexC);
            outA = outB = 0;
            if (count == 0)
                return;
            auto share = [&](bool flex, double v) {
                if (!flex)
                    return 0.0;
                return sum > 0 ? delta * v / sum : delta / count;
            };
            outA = share(flexA, a);
            outB = share(flexB, b);
        };
        double dx = 0, dwidth = 0;
        distribute(dw, oldSize.width, m & ViewAutoresizingFlexibleLeftMargin, f.origin.x,
                   m & ViewAutoresizingFlexibleWidth, f.size.width,
                   m & ViewAutoresizingFlexibleRightMargin,
                   oldSize.width - f.origin.x - f.size.width, dx, dwidth);
        double dy = 0, dheight = 0;
        distribute(dh, oldSize.height, m & ViewAutoresizingFlexibleTopMargin, f.origin.y,
                   m & ViewAutoresizingFlexibleHeight, f.size.height,
                   m & ViewAutoresizingFlexibleBottomMargin,
                   oldSize.height - f.origin.y - f.size.height, dy, dheight);
        f.origin.x += dx;
        f.size.width += dwidth;
        f.origin.y += dy;
        f.size.height += dheight;
        sub->setFrame(f);
    }
}

void View::addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer) {
    if (!recognizer)
        return;
    if (std::find(recognizers_.begin(), recognizers_.end(), recognizer) != recognizers_.end())
        return;
    if (auto* old = recognizer->viewPointer())
        old->removeGestureRecognizer(recognizer.get());
    recognizers_.push_back(recognizer);
    recognizer->setView(this);
}

void View::removeGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer) {
    removeGestureRecognizer(recognizer.get());
}

void View::removeGestureRecognizer(GestureRecognizer* recognizer) {
    auto it = std::find_if(recognizers_.begin(), recognizers_.end(),
                           [&](const auto& r) { return r.get() == recognizer; });
    if (it == recognizers_.end())
        return;
    auto keep = *it;
    recognizers_.erase(it);
    keep->setView(nullptr);
}

void View::setGestureRecognizers(
    const std::vector<std::shared_ptr<GestureRecognizer>>& recognizers) {
    for (auto& r : std::vector<std::shared_ptr<GestureRecognizer>>(recognizers_))
        removeGestureRecognizer(r);
    for (auto& r : recognizers)
        addGestureRecognizer(r);
}

bool View::endEditing(bool force) {
    bool ok = true;
    if (isFirstResponder())
        ok = resignFirstResponder() || force;
    for (auto& sub : std::vector<std::shared_ptr<View>>(subviews_))
        ok = sub->endEditing(force) && ok;
    return ok;
}

std::shared_ptr<View> View::viewWithAccessibilityLabel(const std::string& label) {
    if (hidden_ || alpha_ <= 0)
        return nullptr;
    // A view that answers is one element: a button is found, not the label inside it.
    if (auto mine = accessibilityLabel(); mine && *mine == label)
        return self<View>();
    for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
        if (auto found = (*it)->viewWithAccessibilityLabel(label))
            return found;
    }
    return nullptr;
}

void View::markAppearanceValueSet(const std::string& property) {
    if (!Appearance::applying())
        appearanceSet_.insert(property);
}

bool View::appearanceValueSetOnInstance(const std::string& property) const {
    return appearanceSet_.count(property) > 0;
}

Responder* View::nextResponder() const {
    if (viewController_)
        return viewController_;
    return superview_;
}

void View::animateWithDuration(double duration, Animations animations, Completion completion) {
    ViewAnimation::run(duration, 0, 0, animations, std::move(completion));
}

void View::animateWithDuration(double duration, double delay, AnimationOptions options,
                               Animations animations, Completion completion) {
    ViewAnimation::run(duration, delay, options, animations, std::move(completion));
}

void View::animateWithDuration(double duration, double delay, double, double,
                               AnimationOptions options, Animations animations,
                               Completion completion) {
    ViewAnimation::run(duration, delay, options, animations, std::move(completion));
}

void View::transitionWithView(const std::shared_ptr<View>& view, double duration,
                              AnimationOptions options, Animations animations,
                              Completion completion) {
    if (view && ViewAnimation::enabled() && duration > 0) {
        Transition t;
        t.type = TransitionType::Fade;
        t.duration = duration;
        t.timingFunction = MediaTimingFunction::EaseInEaseOut;
        view->layer().addAnimation(t, "transition");
    }
    ViewAnimation::run(
        duration, 0, options, [&] { performWithoutAnimation(animations); }, std::move(completion));
}

void View::performWithoutAnimation(const Animations& actions) {
    ViewAnimation::withoutAnimation(actions);
}
void View::setAnimationsEnabled(bool enabled) {
    ViewAnimation::setEnabled(enabled);
}
bool View::areAnimationsEnabled() {
    return ViewAnimation::enabled();
}
void View::beginAnimations(const std::string& animationID) {
    ViewAnimation::begin(animationID);
}
void View::setAnimationDuration(double duration) {
    ViewAnimation::setDuration(duration);
}
void View::setAnimationDelay(double delay) {
    ViewAnimation::setDelay(delay);
}
void View::setAnimationCurve(ViewAnimationCurve curve) {
    ViewAnimation::setCurve(curve);
}
void View::setAnimationBeginsFromCurrentState(bool on) {
    ViewAnimation::setBeginsFromCurrentState(on);
}
void View::setAnimationDidStop(std::function<void(const std::string&, bool)> didStop) {
    ViewAnimation::setDidStop(std::move(didStop));
}
void View::commitAnimations() {
    ViewAnimation::commit();
}

void View::recordChange(const char* keyPath, AnimationValue from, AnimationValue to) {
    ViewAnimation::record(*this, keyPath, std::move(from), std::move(to));
}

void View::setAssociatedObject(const void* key, std::shared_ptr<void> object) {
    if (!object) {
        associations_.erase(key);
        return;
    }
    associations_[key] = Association{std::move(object), {}};
}

void View::setWeakAssociatedObject(const void* key, const std::shared_ptr<void>& object) {
    if (!object) {
        associations_.erase(key);
        return;
    }
    associations_[key] = Association{nullptr, object};
}

std::shared_ptr<void> View::associatedObject(const void* key) const {
    auto it = associations_.find(key);
    if (it == associations_.end())
        return nullptr;
    return it->second.strong ? it->second.strong : it->second.weak.lock();
}

}  // namespace ui

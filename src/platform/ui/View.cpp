/*
 * Implements the view tree: geometry, redraw marking, layout, coordinate conversion, hit-testing
 * and the forwarding of animation calls. A view's place is stored as bounds, centre and transform,
 * from which the frame is derived. Setters mark the affected area on the window by walking up the
 * superview pointers, and record the old and new values for animation. Layout requests set a flag
 * and share one queued pass over the windows. Parents own their subviews while the pointer back up
 * is raw, so attaching and detaching must keep both sides in step.
 */
#include "platform/ui/View.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/foundation/MainThread.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Appearance.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ViewAnimation.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace ui {

namespace {

// The token lives as long as the queued closure that captured it. An expired token therefore means
// that no pass is waiting, without a flag that would have to be reset.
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
    // The frame is split into a size and a centre; a 100 by 40 frame at (30, 30) gives bounds at
    // the origin and a centre of (80, 50).
    bounds_ = Rect(0, 0, frame.size.width, frame.size.height);
    center_ = {frame.origin.x + frame.size.width / 2, frame.origin.y + frame.size.height / 2};
}

// Subviews and recognizers may outlive this view through other owners, and their raw pointers to
// it must not be left dangling.
View::~View() {
    for (auto& sub : subviews_)
        sub->superview_ = nullptr;
    for (auto& r : recognizers_)
        r->setView(nullptr);
}

// Places the bounds' size around zero, transforms it there and moves it to the centre. With a
// transform the result is the enclosing upright box: 100 by 40 centred at (80, 50) gives (30, 30,
// 100, 40), and after a quarter turn (60, 0, 40, 100).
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
    // Under a transform the frame is only an enclosing box, from which the bounds' size cannot be
    // read back, so just the centre moves. Otherwise the size changes while the bounds' origin,
    // which may be a scroll offset, is kept.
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
    // Marked once with the old geometry and once with the new, so that both the place left behind
    // and the place taken are redrawn. The other geometry setters do the same.
    damageSubtree();
    bounds_ = bounds;
    damageSubtree();
    ViewAnimation::record(*this, "bounds", old, bounds);
    if (old.size != bounds.size) {
        resizeSubviews(old.size);
        setNeedsLayout();
    } else if (old.origin != bounds.origin) {
        // A moved origin scrolls the content without resizing it, so the subviews keep their
        // frames and only layoutSubviews gets a chance to react.
        setNeedsLayout();
    }
}

void View::setCenter(const Point& center) {
    if (center == center_)
        return;
    Point old = center_;
    damageSubtree();
    center_ = center;
    damageSubtree();
    ViewAnimation::record(*this, "position", old, center);
}

void View::setTransform(const AffineTransform& transform) {
    if (transform == transform_)
        return;
    auto old = transform_;
    damageSubtree();
    transform_ = transform;
    damageSubtree();
    ViewAnimation::record(*this, "transform", old, transform);
}

void View::setAlpha(double alpha) {
    // Clamped before the comparison, so setting 1.5 on a view that is already at 1 changes
    // nothing.
    alpha = std::clamp(alpha, 0.0, 1.0);
    if (alpha == alpha_)
        return;
    double old = alpha_;
    alpha_ = alpha;
    // The view's own visibility is ignored here: after a fade to 0 it no longer counts as showing,
    // yet the area it leaves must be redrawn.
    damageSubtree(true);
    ViewAnimation::record(*this, "opacity", old, alpha);
}

void View::setHidden(bool hidden) {
    if (hidden == hidden_)
        return;
    hidden_ = hidden;
    needsDisplay_ = true;
    damageSubtree(true);
}

void View::setBackgroundColor(const std::optional<graphics::Color>& color) {
    if (color == backgroundColor_)
        return;
    // No colour is recorded as clear, so that the animation has a colour at both ends.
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
    // Set before the window is looked up, so a view that is hidden or in no window still remembers
    // that its drawing is out of date.
    needsDisplay_ = true;
    Window* window = damageableWindow(false);
    if (!window)
        return;
    // Where the drawing was, when it was drawn elsewhere (a picture or a caret that moved
    // outside the view), and where it and the subviews show now.
    if (!RectIsNull(drawnArea_))
        window->setNeedsRenderIn(drawnArea_);
    damageOn(*window, subtreeExtent());
}

void View::setNeedsDisplayInRect(const Rect& rect) {
    foundation::dispatch::assertMainThread();
    needsDisplay_ = true;
    // Unlike setNeedsDisplay, this also takes off what opaque views in front hide, so a change
    // under a cover may cost no redraw.
    if (Window* window = damageableWindow(false))
        damageOn(*window, rect, true);
}

namespace {

// Below this a view is not drawn, nor are its subviews.
constexpr double kInvisibleAlpha = 0.01;
// Points of a cover's edge that count as not hiding what is under them: a pixel or more at
// every window scale.
constexpr double kCoverEdge = 2;

bool shows(const View& view) {
    return !view.isHidden() && view.alpha() > kInvisibleAlpha;
}

// From a view's bounds coordinates to its superview's, as the renderer places it: each view
// maps its bounds through its transforms (its own after its layer's, about its centre) to its
// centre.
AffineTransform toSuperview(const View& view) {
    // The first translation puts the centre of the bounds at zero, which makes the transforms turn
    // and scale about that centre. It has to come before them, and the move to the superview's
    // centre after them.
    const Rect b = view.bounds();
    const Point c = view.center();
    AffineTransform t = AffineTransform::makeTranslation(-b.origin.x - b.size.width / 2,
                                                         -b.origin.y - b.size.height / 2);
    if (!view.layer().affineTransform().isIdentity())
        t = t.concat(view.layer().affineTransform());
    if (!view.transform().isIdentity())
        t = t.concat(view.transform());
    return t.concat(AffineTransform::makeTranslation(c.x, c.y));
}

bool hasArea(const Rect& r) {
    return !RectIsNull(r) && !RectIsEmpty(r);
}

}  // namespace

// Returns null when a redraw mark would be pointless: something on the way up does not show, the
// tree does not end in a window, or the window renders whole anyway. `evenIfHidden` exempts this
// view alone, not its ancestors.
Window* View::damageableWindow(bool evenIfHidden) const {
    for (const View* v = this; v; v = v->superview_) {
        if ((v != this || !evenIfHidden) && !shows(*v))
            return nullptr;
        if (!v->superview_) {
            auto* window = dynamic_cast<Window*>(const_cast<View*>(v));
            return window && !window->rendersWhole() ? window : nullptr;
        }
    }
    return nullptr;
}

void View::damageOn(Window& window, Rect area, bool lessHidden) const {
    // Clips in a view's own coordinates before mapping to the superview's, so an area scrolled out
    // of a clipping ancestor ends early. The window's own step is included, which leaves the area
    // in the coordinates that the window's frame is given in.
    for (const View* v = this; v; v = v->superview_) {
        if (v->clipsToBounds())
            area = RectIntersection(area, v->bounds_);
        if (!hasArea(area))
            return;
        area = RectApplyAffineTransform(area, toSuperview(*v));
        if (v == &window)
            break;
    }
    // The covers are collected in these same coordinates, so this must come before the window's
    // origin is taken off.
    if (lessHidden)
        area = unhiddenPart(window, area);
    if (!hasArea(area))
        return;
    // The window is drawn with its frame's origin at the top left.
    window.setNeedsRenderIn(RectOffset(area, -window.frame().origin.x, -window.frame().origin.y));
}

Rect View::opaqueRect() const {
    // Rounded corners let the background behind show through, so a rounded view does not count as
    // a cover, however opaque its colour.
    if (backgroundColor_ && backgroundColor_->alpha() >= 1.0 && layer_.cornerRadius() <= 0)
        return bounds_;
    return RectNull();
}

namespace {

// `rect` of `view`'s bounds where it lands on `window` (its coordinates), through the clips on
// the way up, when nothing on the way turns or rounds it; null otherwise.
std::optional<Rect> straightOnWindow(const View& view, const Window& window, Rect rect) {
    for (const View* v = &view; v; v = v->superviewPointer()) {
        if (v->clipsToBounds()) {
            if (v->layer().cornerRadius() > 0)
                return std::nullopt;
            rect = RectIntersection(rect, v->bounds());
        }
        if (!hasArea(rect))
            return std::nullopt;
        const AffineTransform t = toSuperview(*v);
        // Mapping a turned or skewed rectangle gives its enclosing box, which is larger than the
        // shape; used as a cover, it would hide areas that really show.
        if (t.b != 0 || t.c != 0)
            return std::nullopt;
        rect = RectApplyAffineTransform(rect, t);
        if (v == &window)
            return rect;
    }
    return std::nullopt;
}

// The opaque rectangles (window coordinates) of `view` and its subviews, drawn at full strength.
void collectCovers(const View& view, const Window& window, std::vector<Rect>& covers) {
    // A translucent view ends the search for its whole branch, because its alpha weakens its
    // subviews too and nothing inside it can fully hide what lies behind.
    if (!shows(view) || view.alpha() < 0.999)
        return;
    if (const Rect own = view.opaqueRect(); hasArea(own)) {
        if (auto placed = straightOnWindow(view, window, own))
            covers.push_back(*placed);
    }
    for (const auto& sub : view.subviews())
        collectCovers(*sub, window, covers);
}

}  // namespace

// Finds the part that shows on the window, then carries it back into bounds coordinates as shares
// of the whole. Outside a window, or when something on the way turns, skews or flips, it falls
// back to the whole bounds; when clipped away or covered, it is null.
Rect View::shownPartOfBounds() const {
    const Window* window = windowPointer();
    if (!window)
        return bounds_;
    // Each step upright, so that the part shown is the same share of the bounds along each
    // axis as of their place on the window.
    for (const View* v = this; v && v != window; v = v->superview_) {
        const AffineTransform t = toSuperview(*v);
        if (t.b != 0 || t.c != 0 || t.a <= 0 || t.d <= 0)
            return bounds_;
    }
    const auto placed = straightOnWindow(*this, *window, bounds_);
    if (!placed)
        return RectNull();
    const Rect shown = unhiddenPart(*window, *placed);
    if (!hasArea(shown))
        return RectNull();
    // Where the whole bounds land, unclipped, to take the shares from.
    Rect whole = bounds_;
    for (const View* v = this; v; v = v->superview_) {
        whole = RectApplyAffineTransform(whole, toSuperview(*v));
        if (v == window)
            break;
    }
    // With bounds 100 wide that land on the window from 40 to 240, and a shown part that starts at
    // 90 and is 150 wide, the share is 50 / 200 = 0.25. The result starts 25 into the bounds and
    // is 75 wide. The shown part lies within the whole and has area, so the divisors are not zero.
    const double x = (shown.x() - whole.x()) / whole.width();
    const double y = (shown.y() - whole.y()) / whole.height();
    return Rect(bounds_.x() + x * bounds_.width(), bounds_.y() + y * bounds_.height(),
                bounds_.width() * shown.width() / whole.width(),
                bounds_.height() * shown.height() / whole.height());
}

// Shrinks `area` by the opaque views drawn in front of this one. The result stays a single
// rectangle, so a cover that hides just a corner or a middle strip takes nothing off.
Rect View::unhiddenPart(const Window& window, Rect area) const {
    std::vector<Rect> covers;
    for (const auto& sub : subviews_)
        collectCovers(*sub, window, covers);
    // Later siblings are drawn over earlier ones. At each level up to the window, the siblings
    // after this branch can therefore cover it, along with their own subviews.
    for (const View* v = this; v != &window && v->superview_; v = v->superview_) {
        const auto& siblings = v->superview_->subviews_;
        auto it = std::find_if(siblings.begin(), siblings.end(),
                               [v](const auto& s) { return s.get() == v; });
        for (++it; it < siblings.end(); ++it)
            collectCovers(**it, window, covers);
    }
    // A cover across the whole of the area takes the band it hides off an edge, which may let
    // another one reach across what is left.
    const Rect whole = area;
    // Take an area of (0, 0, 100, 100) with covers (0, 0, 100, 40) and (50, 40, 50, 60). The first
    // leaves (0, 40, 100, 60), whose full height the second now spans, leaving (0, 40, 50, 60). In
    // the other order the second cover needs another pass. Adding the edge band gives (0, 38, 52,
    // 62). A cut makes the area strictly smaller, so the loop ends.
    for (bool cut = true; cut && hasArea(area);) {
        cut = false;
        for (const Rect& c : covers) {
            const bool across = c.x() <= area.x() && c.maxX() >= area.maxX();
            const bool along = c.y() <= area.y() && c.maxY() >= area.maxY();
            if (across && along)
                return RectNull();
            if (across && c.y() <= area.y() && c.maxY() > area.y()) {
                area = Rect(area.x(), c.maxY(), area.width(), area.maxY() - c.maxY());
                cut = true;
            } else if (across && c.maxY() >= area.maxY() && c.y() < area.maxY()) {
                area = Rect(area.x(), area.y(), area.width(), c.y() - area.y());
                cut = true;
            } else if (along && c.x() <= area.x() && c.maxX() > area.x()) {
                area = Rect(c.maxX(), area.y(), area.maxX() - c.maxX(), area.height());
                cut = true;
            } else if (along && c.maxX() >= area.maxX() && c.x() < area.maxX()) {
                area = Rect(area.x(), area.y(), c.x() - area.x(), area.height());
                cut = true;
            }
        }
    }
    if (!hasArea(area))
        return area;
    // Where a cover's edge lands between pixels, what it covers shows a little through the
    // pixels on that edge: a band of the cover's edge stays in.
    return RectIntersection(whole, RectInset(area, -kCoverEdge, -kCoverEdge));
}

// The result is in this view's bounds coordinates. Subviews may reach outside the bounds, so
// clipping comes last, after their extents are joined in. This view's own visibility is not
// checked; that is left to the callers.
Rect View::subtreeExtent() const {
    Rect extent = drawingExtent();
    // A view that draws nothing starts from null, so the position of an empty rectangle does not
    // stretch the union.
    if (!hasArea(extent))
        extent = RectNull();
    for (const auto& sub : subviews_) {
        if (!shows(*sub))
            continue;
        const Rect inner = sub->subtreeExtent();
        if (hasArea(inner))
            extent = RectUnion(extent, RectApplyAffineTransform(inner, toSuperview(*sub)));
    }
    if (clipsToBounds())
        extent = RectIntersection(extent, bounds_);
    return extent;
}

// Marks where this view and its showing subviews lie at the moment of the call. A change of
// geometry therefore needs one call before and one after it.
void View::damageSubtree(bool evenIfHidden) {
    Window* window = damageableWindow(evenIfHidden);
    if (!window)
        return;
    const Rect extent = subtreeExtent();
    if (hasArea(extent))
        damageOn(*window, extent);
}

std::optional<graphics::Color> View::tintColor() const {
    // The nearest colour set on the way up wins, so clearing a view's own tint makes it inherit
    // again.
    for (const View* v = this; v; v = v->superview_) {
        if (v->tintColor_)
            return v->tintColor_;
    }
    return std::nullopt;
}

std::shared_ptr<View> View::viewWithTag(long tag) {
    // Tests itself first and then goes depth-first from the back subview to the front, so with
    // duplicate tags the view itself or the rearmost branch wins.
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
    // Adding a view to itself or to one of its own descendants would close a loop, and the walks
    // up the superview pointers would not end.
    if (!view || view.get() == this || isDescendantOfView(view.get()))
        return;
    // The old list may hold the last reference, so this one keeps the view alive while it is in
    // neither list.
    auto keep = view;
    if (view->superview_ == this) {
        auto it = std::find(subviews_.begin(), subviews_.end(), view);
        auto from = static_cast<std::size_t>(it - subviews_.begin());
        subviews_.erase(it);
        // Erasing shifts later positions down by one. To move A above B in [A, B, C] the index is
        // 2; the erase leaves [B, C] and index 1 gives [B, A, C]. This is a mere reorder, so no
        // callback about superview or window runs.
        if (index > from)
            --index;
        subviews_.insert(subviews_.begin() + std::min(index, subviews_.size()), view);
        view->damageSubtree();
        return;
    }
    // Both windows are read before anything moves, because the answer for the view changes once
    // its superview does. A move within one window sends no window callbacks.
    Window* oldWindow = view->windowPointer();
    Window* newWindow = windowPointer();
    view->willMoveToSuperview(this);
    if (oldWindow != newWindow)
        view->notifyWillMoveToWindow(newWindow);
    // Detached directly rather than through removeFromSuperview, so the view sees one move from
    // the old parent to the new one, with no callbacks for a stop in between.
    if (view->superview_)
        view->superview_->detachSubview(view.get());
    // The callbacks above may have changed this list and insertSubview accepts an index past the
    // end, so the position is limited at the last moment.
    subviews_.insert(subviews_.begin() + std::min(index, subviews_.size()), view);
    view->superview_ = this;
    view->damageSubtree();
    view->setNeedsLayout();
    if (oldWindow != newWindow)
        view->notifyDidMoveToWindow();
    view->didMoveToSuperview();
    didAddSubview(view.get());
    setNeedsLayout();
}

// Unlinks one subview. The caller must hold its own reference, since the erase may drop the list's
// last one and the view is still written to afterwards.
void View::detachSubview(View* view) {
    willRemoveSubview(view);
    // Has to run while superview_ is still set: the window to redraw is found through it.
    view->damageSubtree();
    auto it = std::find_if(subviews_.begin(), subviews_.end(),
                           [&](const auto& s) { return s.get() == view; });
    if (it != subviews_.end())
        subviews_.erase(it);
    view->superview_ = nullptr;
}

void View::notifyWillMoveToWindow(Window* newWindow) {
    willMoveToWindow(newWindow);
    // Walks a copy, since a callback may add or remove subviews and so invalidate iterators into
    // the real list.
    for (auto& sub : std::vector<std::shared_ptr<View>>(subviews_))
        sub->notifyWillMoveToWindow(newWindow);
}

void View::notifyDidMoveToWindow() {
    // didMoveToWindow may remove this view from its parent; the reference keeps it valid for the
    // steps that follow.
    auto keep = self<View>();
    didMoveToWindow();
    // Appearance values are applied on arrival in a window, before the controller and the subviews
    // hear of the move. On leaving a window this step is skipped.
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
    // A negative index becomes 0, the back; one past the end is limited in attach and lands in
    // front.
    attach(view, static_cast<std::size_t>(std::max(0L, atIndex)));
}

void View::insertSubviewAboveSubview(const std::shared_ptr<View>& view,
                                     const std::shared_ptr<View>& sibling) {
    auto it = std::find(subviews_.begin(), subviews_.end(), sibling);
    // When the sibling is not a subview here, the new view goes in front of the others;
    // insertSubviewBelowSubview falls back the same way.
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
    // The parent's list may hold the last reference, and callbacks still run on this view after
    // the detach.
    auto keep = self<View>();
    // Read before the detach, after which the window can no longer be reached from here. A view
    // that was in no window gets the superview callbacks alone.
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
    // Copied out before the erase, which destroys the list's pointer and could otherwise free the
    // view.
    auto keep = *it;
    subviews_.erase(it);
    subviews_.push_back(keep);
    keep->damageSubtree();
}

void View::sendSubviewToBack(const std::shared_ptr<View>& view) {
    foundation::dispatch::assertMainThread();
    auto it = std::find(subviews_.begin(), subviews_.end(), view);
    if (it == subviews_.end())
        return;
    auto keep = *it;
    subviews_.erase(it);
    subviews_.insert(subviews_.begin(), keep);
    keep->damageSubtree();
}

void View::exchangeSubviewAtIndex(long index, long withSubviewAtIndex) {
    foundation::dispatch::assertMainThread();
    auto n = static_cast<long>(subviews_.size());
    // An index out of range leaves the order as it was.
    if (index < 0 || index >= n || withSubviewAtIndex < 0 || withSubviewAtIndex >= n)
        return;
    std::swap(subviews_[index], subviews_[withSubviewAtIndex]);
    subviews_[index]->damageSubtree();
    subviews_[withSubviewAtIndex]->damageSubtree();
}

bool View::isDescendantOfView(const View* view) const {
    // The walk starts at the view itself, so a view counts as its own descendant.
    for (const View* v = this; v; v = v->superview_) {
        if (v == view)
            return true;
    }
    return false;
}

// Measures from the centre of the bounds, transforms, then adds the superview's centre. With
// bounds (0, 100, 200, 50) and centre (100, 25), the point (0, 100) becomes (0, 0), which is how a
// bounds origin scrolls content. The layer's affine transform takes no part here, though it does
// in toSuperview.
Point View::convertPointToSuperview(Point p) const {
    Point local{p.x - bounds_.origin.x - bounds_.size.width / 2,
                p.y - bounds_.origin.y - bounds_.size.height / 2};
    Point t = transform_.isIdentity() ? local : PointApplyAffineTransform(local, transform_);
    return {t.x + center_.x, t.y + center_.y};
}

// Undoes convertPointToSuperview step by step in reverse order, so the transform is inverted and
// applied after the centre is taken off.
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
    // The chain is gathered from the view upwards but must be applied from the top down, since
    // each step needs a point in its superview's coordinates.
    std::vector<const View*> chain;
    for (const View* v = view; !isRoot(v); v = v->superviewPointer())
        chain.push_back(v);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        p = (*it)->convertPointFromSuperview(p);
    return p;
}

// Converts the four corners and returns the upright box around them. Under a rotation that box is
// larger than the shape: a 10 by 10 square turned by 45 degrees gives about 14.1 by 14.1.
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

// Goes up to the root and then down into `view`; a null `view` stops at the root. The result is
// meaningful only when both views share that root.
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
    // Tested before the subviews, so a part of a subview that sticks out of these bounds gets no
    // touches unless pointInside is overridden to accept them.
    if (!pointInside(point, withEvent))
        return nullptr;
    // Walked backwards because the last subview is drawn in front and should win where siblings
    // overlap. The copy guards against overrides that change the list during the search.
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
    // Nothing shows changed yet: what the layout moves marks where it was and where it goes.
    needsLayout_ = true;
    scheduleLayoutPass();
}

void View::runLayout() {
    // Cleared before the work rather than after, so a request made during layoutSubviews is not
    // wiped out and stays for a later pass.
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
    // The view comes before its subviews, because its layout may resize them and so mark them for
    // layout just before they are visited. Subviews are visited even when this view itself needs
    // nothing.
    if (needsLayout_)
        runLayout();
    for (auto& sub : std::vector<std::shared_ptr<View>>(subviews_))
        sub->layoutIfNeeded();
}

void View::layoutPendingViews() {
    // The queued pass reaches only views that are in a window's tree. One outside keeps its flag
    // until it joins a window or layoutIfNeeded is called on it or on a view above it.
    for (auto& window : Window::allWindows())
        window->layoutIfNeeded();
}

Size View::sizeThatFits(Size) {
    return bounds_.size;
}

void View::sizeToFit() {
    Size s = sizeThatFits(bounds_.size);
    // Going through the frame keeps the top left corner in place while the size changes; setting
    // the bounds alone would grow the view about its centre.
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
        // Without a mask, the frame stays as it is, at the same distance from the top left.
        if (m == ViewAutoresizingNone)
            continue;
        Rect f = sub->frame();
        auto distribute = [](double delta, double total, bool flexA, double a, bool flexB, double b,
                             bool flexC, double c, double& outA, double& outB) {
            (void)total;
            // The change is shared among the flexible parts in proportion to their old lengths.
            // Fixed parts count for nothing in the sum and receive nothing.
            double sum = (flexA ? a : 0) + (flexB ? b : 0) + (flexC ? c : 0);
            int count = int(flexA) + int(flexB) + int(flexC);
            outA = outB = 0;
            if (count == 0)
                return;
            auto share = [&](bool flex, double v) {
                if (!flex)
                    return 0.0;
                // When the flexible lengths add up to nothing there is no proportion to follow, so
                // the change is split evenly; this also avoids a division by zero.
                return sum > 0 ? delta * v / sum : delta / count;
            };
            outA = share(flexA, a);
            outB = share(flexB, b);
        };
        // Only the leading margin and the length are returned. The trailing margin takes its share
        // by being what is left over.
        double dx = 0, dwidth = 0;
        // For example, the superview grows from 200 to 260 and a subview at 20 is 120 wide, which
        // leaves 60 on its right. With width and right margin flexible the sum is 180, so the
        // width gains 60 * 120 / 180 = 40 and the right margin 20, while the left margin stays at
        // 20.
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
    // A recognizer belongs to one view at a time. The old view must let go first, as its removal
    // sets the recognizer's view to null and would otherwise undo the link made below.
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
    // The list may hold the last reference, and the recognizer still has to be told that it has no
    // view.
    auto keep = *it;
    recognizers_.erase(it);
    keep->setView(nullptr);
}

void View::setGestureRecognizers(
    const std::vector<std::shared_ptr<GestureRecognizer>>& recognizers) {
    // Iterates over a copy because each removal changes recognizers_.
    for (auto& r : std::vector<std::shared_ptr<GestureRecognizer>>(recognizers_))
        removeGestureRecognizer(r);
    for (auto& r : recognizers)
        addGestureRecognizer(r);
}

bool View::endEditing(bool force) {
    bool ok = true;
    if (isFirstResponder())
        ok = resignFirstResponder() || force;
    // The recursive call stands before `ok`, so the short circuit cannot skip it: the remaining
    // subviews are still asked after one has refused.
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
    // Searched from the front subview to the back, so where labels repeat, the branch in front
    // wins.
    for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
        if (auto found = (*it)->viewWithAccessibilityLabel(label))
            return found;
    }
    return nullptr;
}

void View::markAppearanceValueSet(const std::string& property) {
    // Values set while the appearance itself is being applied are not noted, so the set holds just
    // the properties that code set on this instance.
    if (!Appearance::applying())
        appearanceSet_.insert(property);
}

bool View::appearanceValueSetOnInstance(const std::string& property) const {
    return appearanceSet_.count(property) > 0;
}

Responder* View::nextResponder() const {
    // A view with a controller hands events to it first instead of going straight to the
    // superview.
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
    // With no view, with animations off or with a zero duration there is no fade, but the changes
    // and the completion still go through the run below.
    if (view && ViewAnimation::enabled() && duration > 0) {
        Transition t;
        t.type = TransitionType::Fade;
        t.duration = duration;
        t.timingFunction = MediaTimingFunction::EaseInEaseOut;
        view->layer().addAnimation(t, "transition");
    }
    // The changes are made without animations of their own, so they take effect at once under the
    // layer's fade instead of moving as well.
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
// From here to commitAnimations, the setters in between pass their values to ViewAnimation, which
// is shared and not tied to a view.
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
    // Storing null removes the entry, so no empty associations pile up.
    if (!object) {
        associations_.erase(key);
        return;
    }
    // The whole entry is replaced, which also drops a weak reference stored earlier under the same
    // key.
    associations_[key] = Association{std::move(object), {}};
}

void View::setWeakAssociatedObject(const void* key, const std::shared_ptr<void>& object) {
    if (!object) {
        associations_.erase(key);
        return;
    }
    // Leaves the strong side null, which is how associatedObject knows to try the weak one. The
    // object's lifetime stays with its other owners.
    associations_[key] = Association{nullptr, object};
}

std::shared_ptr<void> View::associatedObject(const void* key) const {
    auto it = associations_.find(key);
    if (it == associations_.end())
        return nullptr;
    // A weak object that has since been destroyed gives null, just as an unknown key does.
    return it->second.strong ? it->second.strong : it->second.weak.lock();
}

}  // namespace ui

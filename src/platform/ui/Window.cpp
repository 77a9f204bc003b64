/*
 * Routes touches and key presses to a window's views, hosts the root controller's view and gathers
 * which areas need drawing. touch() and gestureFingers() keep the fingers that are down in
 * touches_ and hand each change to deliver(), which shows it to the recognisers' arena before the
 * touched view. A key goes to an overlay in front or else to the topmost presented controller; if
 * that leaves Escape or Alt+Left unused, a back or close control found in the view tree is
 * pressed. Damage collects as separate areas until the whole window is marked.
 */
#include "platform/ui/Window.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/Control.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/WindowOverlay.h"

namespace ui {

namespace {

// Holds plain pointers and so keeps no window alive: the constructors add each window and the
// destructor must take it out, or allWindows() would follow a dangling pointer.
std::vector<Window*>& windowRegistry() {
    static std::vector<Window*> windows;
    return windows;
}

}  // namespace

Window::Window() : View(Screen::mainScreen().bounds()) {
    windowRegistry().push_back(this);
    // A window starts hidden, so a root set before makeKeyAndVisible() is installed without
    // appearance calls; these come when the window is shown.
    setHidden(true);
}

Window::Window(const Rect& frame) : View(frame) {
    windowRegistry().push_back(this);
    setHidden(true);
}

Window::~Window() {
    auto& list = windowRegistry();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

// Damage to the whole window makes the separate areas pointless, so they are dropped. The handler
// is called just when needsRender_ goes from false to true, so many changes before a drawing make
// one request.
void Window::setNeedsRender() {
    wholeDamaged_ = true;
    damage_.clear();
    if (needsRender_)
        return;
    needsRender_ = true;
    if (renderRequestHandler_)
        renderRequestHandler_();
}

// Adds one damaged area and keeps those in damage_ from overlapping, so that no part is listed
// twice. Null and empty areas, and areas of a window that is drawn whole anyway, change nothing.
void Window::setNeedsRenderIn(const Rect& area) {
    if (RectIsNull(area) || RectIsEmpty(area) || rendersWhole())
        return;
    // Overlapping areas become one, which may then overlap another.
    Rect joined = area;
    for (auto it = damage_.begin(); it != damage_.end();) {
        // Areas already merged into `joined` lie inside it, so returning here loses none of them.
        // An area in the list means that a drawing was requested before.
        if (RectContainsRect(*it, joined))
            return;
        if (RectIntersectsRect(*it, joined)) {
            joined = RectUnion(*it, joined);
            damage_.erase(it);
            // The grown area may overlap one already passed, so the search starts again. With A at
            // x 0–10, y 0–10 and B at x 0–30, y 20–30, a new area at x 20–25, y 5–25 misses A but
            // meets B; their union, x 0–30, y 5–30, now meets A too.
            it = damage_.begin();
        } else {
            ++it;
        }
    }
    damage_.push_back(joined);
    if (damage_.size() > kDamageAreas) {
        // The two whose joining adds the least.
        auto area = [](const Rect& r) { return r.width() * r.height(); };
        std::size_t first = 0, second = 1;
        // Negative means that no pair has been measured yet; the areas do not overlap, so a real
        // cost is not below zero.
        double least = -1;
        for (std::size_t i = 0; i < damage_.size(); ++i) {
            for (std::size_t j = i + 1; j < damage_.size(); ++j) {
                // The undamaged surface that would be drawn as well if the pair became one. Two
                // 10×10 areas side by side with a gap of 10 have a union of 30×10, so joining them
                // costs 300 − 100 − 100 = 100.
                const double added =
                    area(RectUnion(damage_[i], damage_[j])) - area(damage_[i]) - area(damage_[j]);
                if (least < 0 || added < least) {
                    least = added;
                    first = i;
                    second = j;
                }
            }
        }
        const Rect both = RectUnion(damage_[first], damage_[second]);
        // The later index goes first; erasing `first` before it would shift `second` by one.
        damage_.erase(damage_.begin() + long(second));
        damage_.erase(damage_.begin() + long(first));
        // Joined, it may overlap others.
        setNeedsRenderIn(both);
        // Two areas were taken out and at most one put in, so the inner call ends within the
        // limit; it has also made the render request if one was needed.
        return;
    }
    if (needsRender_)
        return;
    needsRender_ = true;
    if (renderRequestHandler_)
        renderRequestHandler_();
}

// No value means the whole window; an empty list means that nothing is damaged.
std::optional<std::vector<Rect>> Window::renderDamageAreas() const {
    if (wholeDamaged_)
        return std::nullopt;
    return damage_;
}

std::optional<Rect> Window::renderDamage() const {
    if (wholeDamaged_)
        return std::nullopt;
    // Starts from the null rectangle, which is also the answer when there is no damage; no value,
    // as above, stands for the whole window.
    Rect around = RectNull();
    for (const Rect& r : damage_)
        around = RectUnion(around, r);
    return around;
}

void Window::setRenderRequestHandler(std::function<void()> handler) {
    renderRequestHandler_ = std::move(handler);
}

std::vector<std::shared_ptr<Window>> Window::allWindows() {
    std::vector<std::shared_ptr<Window>> list;
    for (auto* w : windowRegistry()) {
        // A window for which self() gives no shared pointer is left out of the list.
        if (auto s = w->self<Window>())
            list.push_back(std::move(s));
    }
    return list;
}

// Returns false when `controller` stopped being the root while its view loaded; the caller must
// then skip the appearance calls, which belong to the newer root. root_ must be set before the
// call, since it is compared here.
bool Window::install(const std::shared_ptr<ViewController>& controller) {
    auto view = controller->view();
    // Loading the view may have given the window another root (a first screen that
    // switches to the scene it chose); the newer root is installed already.
    if (root_ != controller)
        return false;
    view->setFrame(bounds());
    // Index 0 is the back of the window, so overlays and other subviews already there stay in
    // front of the screen.
    insertSubview(view, 0);
    return true;
}

void Window::setRootViewController(const std::shared_ptr<ViewController>& controller) {
    if (controller == root_)
        return;
    // Holds the window while controllers run their own code below, which might drop the last other
    // reference to it.
    auto keep = self<Window>();
    auto old = root_;
    bool visible = !isHidden();
    if (old) {
        // What the old root presents goes with it, or it would stay over the new one.
        old->tearDownPresentations();
        // The old view leaves between the two halves of its transition, so the controller hears of
        // the disappearance before the removal and of its end after it.
        if (visible)
            old->beginAppearanceTransition(false, false);
        if (old->isViewLoaded())
            old->viewIfLoaded()->removeFromSuperview();
        if (visible)
            old->endAppearanceTransition();
    }
    // Set before install(), which loads the view and checks that this controller is still the
    // root. A nested call made during the loading thus finds this one as the old root and replaces
    // it.
    root_ = controller;
    if (controller) {
        if (!install(controller))
            return;
        if (visible) {
            controller->beginAppearanceTransition(true, false);
            controller->endAppearanceTransition();
        }
        if (isKeyWindow())
            Application::sharedApplication().updateStatusBarFromController(*controller);
    }
}

void Window::makeKeyAndVisible() {
    makeKeyWindow();
    // A window already shown just becomes the key window; its root is not made to appear a second
    // time.
    if (!isHidden())
        return;
    // Shown before the root is installed, so that a root swapped in while the view loads finds the
    // window visible and gets its appearance calls in setRootViewController().
    setHidden(false);
    auto root = root_;
    bool installed = true;
    // A root set while the window was hidden usually has its view here already; it is installed
    // when the view is not loaded or lies under another parent.
    if (root && (!root->isViewLoaded() || root->viewIfLoaded()->superviewPointer() != this))
        installed = install(root);
    // A root swapped while its view loaded has made its own appearance.
    if (root && installed) {
        root->beginAppearanceTransition(true, false);
        root->endAppearanceTransition();
        Application::sharedApplication().updateStatusBarFromController(*root);
    }
    layoutIfNeeded();
}

void Window::makeKeyWindow() {
    Application::sharedApplication().setKeyWindow(self<Window>());
}

bool Window::isKeyWindow() const {
    return Application::sharedApplication().keyWindow().get() == this;
}

// Returns whether the key was used. While interaction is ignored, the front controller still gets
// its keyPressed(), but neither an overlay nor a back control is acted on.
bool Window::pressKey(Keyboard::Key key, unsigned modifiers) {
    const bool ignoring = Application::sharedApplication().isIgnoringInteractionEvents();
    // Escape counts only without modifiers, and Left only with Alt alone; Shift+Escape, for
    // example, goes no further than the controller's keyPressed().
    const bool escape = key == Keyboard::Key::Escape && modifiers == 0;
    const bool altLeft = key == Keyboard::Key::Left && modifiers == Keyboard::kAlt;
    // What lies over the screens covers them from the keys too.
    if (auto front = frontOverlay()) {
        auto* overlay = dynamic_cast<WindowOverlay*>(front.get());
        // Other keys stop here with false, so the screens below do not see them. Alt+Left closes
        // the overlay only if it says that closing it means going back.
        return (escape || (altLeft && overlay->closingGoesBack())) && !ignoring &&
               overlay->closeOverlay();
    }
    auto front = root_;
    // Follows the chain of presentations to its end, since the last controller presented is the
    // one in front.
    while (front && front->presentedViewController())
        front = front->presentedViewController();
    if (!front || front->isBeingDismissed())
        return false;
    if (front->keyPressed(key, modifiers))
        return true;
    const bool goesBack = escape || altLeft;
    if (!goesBack || ignoring)
        return false;
    auto back = backControl();
    // A way back is preferred to closing the screen, so a pushed page with both a back button and
    // a "Close" goes back.
    if (!back)
        back = closeControl();
    if (!back)
        return false;
    // The same event that a finger lifted inside the control sends, so its usual actions run.
    back->sendActionsForControlEvents(ControlEventTouchUpInside);
    return true;
}

namespace {

// Whether `view` lies in a screen: a view controller's view or one inside it.
bool isInScreen(const View& view) {
    // Walks up from the view itself, so a control that is a controller's own view counts as well.
    for (const View* v = &view; v; v = v->superviewPointer()) {
        if (v->viewController())
            return true;
    }
    return false;
}

// Whether a control labelled `label` closes what it lies on: "Close" or "Cancel" as the labels
// of ✕ buttons say it, or in the language shown, as a Cancel button's title says it.
bool isClosingLabel(const std::optional<std::string>& label) {
    if (!label)
        return false;
    for (const char* word : {"Close", "Cancel"}) {
        if (*label == word || *label == foundation::localizedStringFromTable(word, "System"))
            return true;
    }
    return false;
}

// The ways back in `view` and below, the frontmost first: navigation bars' own back buttons,
// the controls labelled "Back", and the screens' controls that close them ("Close", "Cancel").
void collectWaysBack(const std::shared_ptr<View>& view, std::vector<std::shared_ptr<Control>>& bars,
                     std::vector<std::shared_ptr<Control>>& labelled,
                     std::vector<std::shared_ptr<Control>>& closing) {
    // A hidden, nearly transparent or disabled view rules out everything beneath it, as none of
    // that could be tapped.
    if (view->isHidden() || view->alpha() <= 0.01 || !view->isUserInteractionEnabled())
        return;
    const auto& subviews = view->subviews();
    // Later subviews lie in front, so they are visited in reverse, and children before their
    // parent, which they cover.
    for (auto it = subviews.rbegin(); it != subviews.rend(); ++it)
        collectWaysBack(*it, bars, labelled, closing);
    if (auto* bar = dynamic_cast<NavigationBar*>(view.get())) {
        if (auto back = std::dynamic_pointer_cast<Control>(bar->backButton()))
            bars.push_back(back);
    }
    auto control = std::dynamic_pointer_cast<Control>(view);
    if (!control)
        return;
    // "Back" is compared as it stands, while the closing words also match in the language shown. A
    // bar's back button with this label can land in both lists, which does no harm: the first
    // reachable entry wins.
    const auto label = control->accessibilityLabel();
    if (label == std::optional<std::string>("Back"))
        labelled.push_back(control);
    else if (isClosingLabel(label) && isInScreen(*control))
        closing.push_back(control);
}

}  // namespace

std::shared_ptr<Control> Window::reachableOf(
    const std::vector<std::shared_ptr<Control>>& controls) {
    for (const auto& control : controls) {
        if (!control->isEnabled())
            continue;
        // What a click at its middle would reach: nothing covers it (an alert, a screen
        // presented over it) and it is inside the window.
        const Rect bounds = control->bounds();
        // Without a target view the point comes out in the window's coordinates, which hitTest()
        // below expects. Bounds of 44×30 from the origin give (22, 15) as the middle.
        const Point middle = control->convertPointToView(
            {bounds.x() + bounds.width() / 2, bounds.y() + bounds.height() / 2}, nullptr);
        const auto hit = hitTest(middle, nullptr);
        // The hit may be a part of the control, such as a label inside it, so descendants count
        // too.
        if (hit && (hit == control || hit->isDescendantOfView(control)))
            return control;
    }
    return nullptr;
}

std::shared_ptr<Control> Window::backControl() {
    // Controls are judged by a hit test, so their frames must be up to date first.
    View::layoutPendingViews();
    std::vector<std::shared_ptr<Control>> bars, labelled, closing;
    // The search begins at the window itself, so a hidden window yields no ways back.
    collectWaysBack(self<View>(), bars, labelled, closing);
    // Navigation bars' buttons come before controls merely labelled "Back", wherever these lie.
    bars.insert(bars.end(), labelled.begin(), labelled.end());
    return reachableOf(bars);
}

std::shared_ptr<Control> Window::closeControl() {
    View::layoutPendingViews();
    std::vector<std::shared_ptr<Control>> bars, labelled, closing;
    collectWaysBack(self<View>(), bars, labelled, closing);
    return reachableOf(closing);
}

// Finds the overlay that covers the screens, looking from front to back. Invisible or disabled
// subviews and overlays already closing are passed over; the first other view that is not an
// overlay ends the search with null.
std::shared_ptr<View> Window::frontOverlay() const {
    const auto& subviews = this->subviews();
    for (auto it = subviews.rbegin(); it != subviews.rend(); ++it) {
        const auto& view = *it;
        if (view->isHidden() || view->alpha() <= 0.01 || !view->isUserInteractionEnabled())
            continue;
        auto* overlay = dynamic_cast<WindowOverlay*>(view.get());
        if (!overlay)
            return nullptr;  // a screen, an alert: it is in front
        if (!overlay->isOverlayClosing())
            return view;
    }
    return nullptr;
}

int Window::closeOverlays() {
    int closed = 0;
    // A copy, since closing an overlay may change the window's subviews during the loop.
    const auto subviews = this->subviews();
    for (auto it = subviews.rbegin(); it != subviews.rend(); ++it) {
        auto* overlay = dynamic_cast<WindowOverlay*>(it->get());
        if (overlay && !overlay->isOverlayClosing() && overlay->closeOverlay())
            ++closed;
    }
    return closed;
}

std::shared_ptr<View> Window::hitTest(Point point, const Event* withEvent) {
    // Touches handed to a window reach it even before it is made visible (tests drive
    // windows they never show).
    if (!isHidden())
        return View::hitTest(point, withEvent);
    setHidden(false);
    auto hit = View::hitTest(point, withEvent);
    setHidden(true);
    return hit;
}

void Window::touch(TouchPhase phase, Point location, int finger) {
    // Keeps the window alive until the touch is delivered, as a handler may release it.
    auto keep = self<Window>();
    double now = foundation::Clock::current().now();
    // Pending layout first, so that touches meet the frames the screen shows.
    View::layoutPendingViews();
    if (phase == TouchPhase::Began) {
        if (Application::sharedApplication().isIgnoringInteractionEvents())
            return;
        // A finger already down cannot go down again; the second start is dropped and the first
        // touch goes on.
        if (touches_.count(finger))
            return;
        auto hit = hitTest(location, nullptr);
        if (!hit)
            return;
        for (auto& [f, t] : touches_) {
            auto v = t->view();
            // Two views may not be touched together if either wants its touches exclusively; more
            // fingers on the same view are accepted.
            if (v && v != hit && (v->isExclusiveTouch() || hit->isExclusiveTouch()))
                return;
        }
        auto t = std::make_shared<Touch>(finger, keep, location, now);
        // A finger on content still coasting stops it, and is then the scroll view's alone:
        // what lies under it was not what the finger aimed at.
        for (View* v = hit.get(); v; v = v->superviewPointer()) {
            auto* scroll = dynamic_cast<ScrollView*>(v);
            if (scroll && scroll->stopForTouch(t)) {
                hit = scroll->self<View>();
                break;
            }
        }
        t->setView(hit);
        // Measured from the end of the last touch to the start of this one, in both time and
        // distance; a negative lastTapTime_ means there was none. Three quick touches on one spot
        // count 1, 2 and 3.
        bool repeat =
            lastTapTime_ >= 0 && now - lastTapTime_ <= TapGestureRecognizer::kMultiTapInterval &&
            std::hypot(location.x - lastTapLocation_.x, location.y - lastTapLocation_.y) <=
                TapGestureRecognizer::kAllowableMovement;
        t->setTapCount(repeat ? lastTapCount_ + 1 : 1);
        touches_[finger] = t;
        deliver(phase, t);
        return;
    }
    auto it = touches_.find(finger);
    // A finger refused at its start was not recorded, so its later moves and its end are dropped
    // here.
    if (it == touches_.end())
        return;
    auto t = it->second;
    if (phase == TouchPhase::Stationary)
        return;
    t->update(phase, location, now);
    if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) {
        // Removed before delivery, so that the finger's number is free again if a handler starts a
        // new touch; `t` keeps this one alive. A cancelled touch leaves the last tap as it was.
        touches_.erase(finger);
        if (phase == TouchPhase::Ended) {
            lastTapLocation_ = location;
            lastTapTime_ = now;
            lastTapCount_ = t->tapCount();
        }
    }
    deliver(phase, t);
}

void Window::deliver(TouchPhase phase, const std::shared_ptr<Touch>& touch) {
    Event event;
    event.timestamp = touch->timestamp();
    for (auto& [f, t] : touches_)
        event.allTouches.push_back(t);
    // A finger that has just lifted is no longer in touches_, but its own event must still list
    // it.
    if (std::find(event.allTouches.begin(), event.allTouches.end(), touch) ==
        event.allTouches.end())
        event.allTouches.push_back(touch);
    // The arena goes first, so a recogniser that claims the touch on this very event can keep it
    // from the view, as the check below asks the arena afterwards.
    switch (phase) {
        case TouchPhase::Began:
            arena_.began(touch, event);
            break;
        case TouchPhase::Moved:
            arena_.moved(touch, event);
            break;
        case TouchPhase::Ended:
            arena_.ended(touch, event);
            break;
        case TouchPhase::Cancelled:
            arena_.cancelled(touch, event);
            break;
        case TouchPhase::Stationary:
            break;
    }
    auto view = touch->view();
    if (view && !arena_.isCancelledForViews(touch.get())) {
        TouchSet set{touch};
        switch (phase) {
            case TouchPhase::Began:
                view->touchesBegan(set, &event);
                break;
            case TouchPhase::Moved:
                view->touchesMoved(set, &event);
                break;
            case TouchPhase::Ended:
                view->touchesEnded(set, &event);
                break;
            case TouchPhase::Cancelled:
                view->touchesCancelled(set, &event);
                break;
            case TouchPhase::Stationary:
                break;
        }
    }
    // The arena may forget the touch only after the view has had its last event, because the check
    // above still needs the touch's state.
    if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled)
        arena_.finished(touch.get());
}

void Window::tap(Point location) {
    touch(TouchPhase::Began, location);
    touch(TouchPhase::Ended, location);
}

void Window::drag(Point from, Point to, int steps, double secondsPerStep) {
    // At least one step, which also keeps the division below from dividing by zero.
    steps = std::max(1, steps);
    touch(TouchPhase::Began, from);
    for (int i = 1; i <= steps; ++i) {
        if (secondsPerStep > 0)
            foundation::RunLoop::main().advance(secondsPerStep);
        double f = double(i) / steps;
        // With 4 steps from x 0 to x 100 the moves go to 25, 50, 75 and 100; the finger then lifts
        // where the last move left it.
        touch(TouchPhase::Moved, {from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f});
    }
    touch(TouchPhase::Ended, to);
}

// Moves several fingers as one, for gestures that do not come from real touches. Unlike touch(),
// it does not count taps, check for exclusive touch or stop a coasting scroll view.
void Window::gestureFingers(TouchPhase phase, const std::vector<std::pair<int, Point>>& fingers) {
    if (fingers.empty() || phase == TouchPhase::Stationary)
        return;
    auto keep = self<Window>();
    const double now = foundation::Clock::current().now();
    View::layoutPendingViews();
    TouchSet moving;
    if (phase == TouchPhase::Began) {
        if (Application::sharedApplication().isIgnoringInteractionEvents())
            return;
        Point middle{0, 0};
        for (const auto& [finger, at] : fingers) {
            // The fingers are checked before the first is recorded, so they go down together or
            // not at all.
            if (touches_.count(finger))
                return;
            // Adds up to the average position: fingers at (50, 100) and (150, 100) give (100,
            // 100). The view found there gets all the fingers, even if one lies over a neighbour
            // or outside the window.
            middle.x += at.x / double(fingers.size());
            middle.y += at.y / double(fingers.size());
        }
        auto hit = hitTest(middle, nullptr);
        if (!hit)
            return;
        for (const auto& [finger, at] : fingers) {
            auto t = std::make_shared<Touch>(finger, keep, at, now);
            t->setView(hit);
            // Marked before the first delivery, so that the arena knows of it when deliver() asks
            // whether the view may have the touch.
            arena_.withholdFromViews(t.get());
            touches_[finger] = t;
            moving.push_back(std::move(t));
        }
    } else {
        for (const auto& [finger, at] : fingers) {
            auto it = touches_.find(finger);
            if (it == touches_.end())
                continue;
            // All positions are updated before any is delivered; otherwise a recogniser would
            // first see one finger moved and the other still at its old place.
            it->second->update(phase, at, now);
            moving.push_back(it->second);
        }
    }
    for (const auto& t : moving) {
        // Fingers leave one by one, each just before its own delivery, so the event for the first
        // still lists the second as down.
        if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled)
            touches_.erase(t->finger());
        deliver(phase, t);
    }
}

}  // namespace ui

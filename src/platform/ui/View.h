#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/graphics/Color.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Responder.h"

namespace ui {

class GestureRecognizer;
class ViewController;
class Window;

enum ViewAutoresizing : unsigned {
    ViewAutoresizingNone = 0,
    ViewAutoresizingFlexibleLeftMargin = 1 << 0,
    ViewAutoresizingFlexibleWidth = 1 << 1,
    ViewAutoresizingFlexibleRightMargin = 1 << 2,
    ViewAutoresizingFlexibleTopMargin = 1 << 3,
    ViewAutoresizingFlexibleHeight = 1 << 4,
    ViewAutoresizingFlexibleBottomMargin = 1 << 5,
};

enum class ContentMode {
    ScaleToFill,
    ScaleAspectFit,
    ScaleAspectFill,
    Redraw,
    Center,
    Top,
    Bottom,
    Left,
    Right,
    TopLeft,
    TopRight,
    BottomLeft,
    BottomRight,
};

using AnimationOptions = unsigned;
enum ViewAnimationOption : unsigned {
    ViewAnimationOptionLayoutSubviews = 1 << 0,
    ViewAnimationOptionAllowUserInteraction = 1 << 1,
    ViewAnimationOptionBeginFromCurrentState = 1 << 2,
    ViewAnimationOptionRepeat = 1 << 3,
    ViewAnimationOptionAutoreverse = 1 << 4,
    ViewAnimationOptionCurveEaseInOut = 0 << 16,
    ViewAnimationOptionCurveEaseIn = 1 << 16,
    ViewAnimationOptionCurveEaseOut = 2 << 16,
    ViewAnimationOptionCurveLinear = 3 << 16,
    ViewAnimationOptionTransitionNone = 0 << 20,
    ViewAnimationOptionTransitionFlipFromLeft = 1 << 20,
    ViewAnimationOptionTransitionFlipFromRight = 2 << 20,
    ViewAnimationOptionTransitionCurlUp = 3 << 20,
    ViewAnimationOptionTransitionCurlDown = 4 << 20,
    ViewAnimationOptionTransitionCrossDissolve = 5 << 20,
    ViewAnimationOptionTransitionFlipFromTop = 6 << 20,
    ViewAnimationOptionTransitionFlipFromBottom = 7 << 20,
};

enum class ViewAnimationCurve { EaseInOut, EaseIn, EaseOut, Linear };

// A rectangle of the screen and everything drawn in it: the node of the view tree.
// Parents hold their subviews; a subview knows its parent without owning it.
class View : public Responder {
  public:
    using Animations = std::function<void()>;
    using Completion = std::function<void(bool finished)>;

    View();
    explicit View(const Rect& frame);
    ~View() override;

    // Geometry. The frame is derived from center, bounds size and transform; the bounds
    // origin is the offset of the content (a scroll view scrolls by moving it).
    Rect frame() const;
    void setFrame(const Rect& frame);
    Rect bounds() const { return bounds_; }
    void setBounds(const Rect& bounds);
    Point center() const { return center_; }
    void setCenter(const Point& center);
    AffineTransform transform() const { return transform_; }
    void setTransform(const AffineTransform& transform);

    // Appearance.
    double alpha() const { return alpha_; }
    void setAlpha(double alpha);
    bool isHidden() const { return hidden_; }
    bool hidden() const { return hidden_; }
    void setHidden(bool hidden);
    // Absent means clear (nothing drawn).
    std::optional<graphics::Color> backgroundColor() const { return backgroundColor_; }
    virtual void setBackgroundColor(const std::optional<graphics::Color>& color);
    bool clipsToBounds() const { return layer_.masksToBounds(); }
    void setClipsToBounds(bool clips) { layer_.setMasksToBounds(clips); }
    bool isOpaque() const { return opaque_; }
    void setOpaque(bool opaque) { opaque_ = opaque; }
    ContentMode contentMode() const { return contentMode_; }
    virtual void setContentMode(ContentMode mode);
    std::optional<graphics::Color> tintColor() const;
    void setTintColor(const std::optional<graphics::Color>& color);
    Layer& layer() { return layer_; }
    const Layer& layer() const { return layer_; }

    // Input.
    bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
    bool userInteractionEnabled() const { return userInteractionEnabled_; }
    void setUserInteractionEnabled(bool enabled) { userInteractionEnabled_ = enabled; }
    bool isExclusiveTouch() const { return exclusiveTouch_; }
    bool exclusiveTouch() const { return exclusiveTouch_; }
    void setExclusiveTouch(bool exclusive) { exclusiveTouch_ = exclusive; }
    bool isMultipleTouchEnabled() const { return multipleTouchEnabled_; }
    void setMultipleTouchEnabled(bool enabled) { multipleTouchEnabled_ = enabled; }

    long tag() const { return tag_; }
    void setTag(long tag) { tag_ = tag; }

    // What a person sees in the view, to find it by (tests and assistive tools). Labels
    // and buttons answer their text while none is set.
    virtual std::optional<std::string> accessibilityLabel() const { return accessibilityLabel_; }
    void setAccessibilityLabel(const std::optional<std::string>& label) {
        accessibilityLabel_ = label;
    }
    // The visible view of this subtree whose accessibility label is `label`: this view,
    // else the front-most subview's match; null when none is.
    std::shared_ptr<View> viewWithAccessibilityLabel(const std::string& label);
    // This view or the first descendant (depth first) with the tag.
    std::shared_ptr<View> viewWithTag(long tag);

    unsigned autoresizingMask() const { return autoresizingMask_; }
    void setAutoresizingMask(unsigned mask) { autoresizingMask_ = mask; }
    bool autoresizesSubviews() const { return autoresizesSubviews_; }
    void setAutoresizesSubviews(bool on) { autoresizesSubviews_ = on; }

    // The tree.
    std::shared_ptr<View> superview() const;
    View* superviewPointer() const { return superview_; }
    const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
    std::shared_ptr<Window> window() const;
    Window* windowPointer() const;
    void addSubview(const std::shared_ptr<View>& view);
    void insertSubview(const std::shared_ptr<View>& view, long atIndex);
    void insertSubviewAboveSubview(const std::shared_ptr<View>& view,
                                   const std::shared_ptr<View>& sibling);
    void insertSubviewBelowSubview(const std::shared_ptr<View>& view,
                                   const std::shared_ptr<View>& sibling);
    void removeFromSuperview();
    void bringSubviewToFront(const std::shared_ptr<View>& view);
    void sendSubviewToBack(const std::shared_ptr<View>& view);
    void exchangeSubviewAtIndex(long index, long withSubviewAtIndex);
    bool isDescendantOfView(const View* view) const;
    bool isDescendantOfView(const std::shared_ptr<View>& view) const {
        return isDescendantOfView(view.get());
    }

    // Called on each object a nib or storyboard makes, once all are made.
    virtual void awakeFromNib() {}

    // Hooks of the tree.
    virtual void willMoveToSuperview(View* newSuperview) {}
    virtual void didMoveToSuperview() {}
    virtual void willMoveToWindow(Window* newWindow) {}
    virtual void didMoveToWindow();
    virtual void didAddSubview(View* subview) {}
    virtual void willRemoveSubview(View* subview) {}

    // Coordinates. A null view means the window.
    Point convertPointToView(Point point, const View* view) const;
    Point convertPointFromView(Point point, const View* view) const;
    Rect convertRectToView(const Rect& rect, const View* view) const;
    Rect convertRectFromView(const Rect& rect, const View* view) const;
    Point convertPointToView(Point point, const std::shared_ptr<View>& view) const {
        return convertPointToView(point, view.get());
    }
    Point convertPointFromView(Point point, const std::shared_ptr<View>& view) const {
        return convertPointFromView(point, view.get());
    }
    Rect convertRectToView(const Rect& rect, const std::shared_ptr<View>& view) const {
        return convertRectToView(rect, view.get());
    }
    Rect convertRectFromView(const Rect& rect, const std::shared_ptr<View>& view) const {
        return convertRectFromView(rect, view.get());
    }
    // Null means the window's coordinates.
    Point convertPointToView(Point point, std::nullptr_t) const {
        return convertPointToView(point, static_cast<const View*>(nullptr));
    }
    Point convertPointFromView(Point point, std::nullptr_t) const {
        return convertPointFromView(point, static_cast<const View*>(nullptr));
    }
    Rect convertRectToView(const Rect& rect, std::nullptr_t) const {
        return convertRectToView(rect, static_cast<const View*>(nullptr));
    }
    Rect convertRectFromView(const Rect& rect, std::nullptr_t) const {
        return convertRectFromView(rect, static_cast<const View*>(nullptr));
    }
    // One step up and down the tree.
    Point convertPointToSuperview(Point point) const;
    Point convertPointFromSuperview(Point point) const;

    // Hit-testing: the deepest visible, interactive view under `point` (in this view's
    // coordinates), front-most first; null when the point is outside.
    virtual std::shared_ptr<View> hitTest(Point point, const Event* withEvent = nullptr);
    virtual bool pointInside(Point point, const Event* withEvent = nullptr);

    // Layout.
    virtual void layoutSubviews();
    void setNeedsLayout();
    bool needsLayout() const { return needsLayout_; }
    void layoutIfNeeded();
    virtual Size sizeThatFits(Size size);
    void sizeToFit();
    // Drawing. The renderer calls drawRect for views that draw themselves. A view whose
    // drawing changes says so here; its window then renders again where the view and its
    // subviews show (and where the view's own drawing was last drawn), and nothing is
    // rendered while nothing says so. (Changes of geometry, appearance and the tree mark
    // where they show by themselves: where the views were and where they are.)
    virtual void drawRect(const Rect& rect) {}
    void setNeedsDisplay();
    // Only `rect` (bounds coordinates) of the view's drawing changed: the window renders that
    // area again, cut by the views on the way up that clip, less the bands at its edges that
    // views in front hide behind opaque pixels (a camera's picture under a bar).
    void setNeedsDisplayInRect(const Rect& rect);
    bool needsDisplay() const { return needsDisplay_; }
    void clearNeedsDisplay() { needsDisplay_ = false; }
    // Where the view's own drawing (background, border and content, without its subviews')
    // may reach, in bounds coordinates: its bounds, and beyond them what a kind of view draws
    // outside (a picture that spills, a line of text taller than the view). The renderer keeps
    // the content inside it.
    virtual Rect drawingExtent() const { return bounds_; }
    // Where the view's own drawing hides whatever was drawn before it behind opaque pixels, in
    // bounds coordinates; null where it hides nothing. An opaque background without round
    // corners hides the bounds.
    virtual Rect opaqueRect() const;
    // The part of the bounds (bounds coordinates) that shows on the window: inside the clips
    // of the views above, less the bands at its edges that views in front hide behind opaque
    // pixels; null when none shows. The bounds when the view is in no window, or turned or
    // mirrored on its way there.
    Rect shownPartOfBounds() const;
    // Where the renderer last drew the view's own drawing, in its window's coordinates (whole
    // pixels of them); a change of the drawing renders that area again too.
    void setDrawnArea(const Rect& area) { drawnArea_ = area; }

    // Gestures.
    void addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer);
    void removeGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer);
    void removeGestureRecognizer(GestureRecognizer* recognizer);
    const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const {
        return recognizers_;
    }
    void setGestureRecognizers(const std::vector<std::shared_ptr<GestureRecognizer>>& recognizers);
    // Asked before a recogniser on this view begins.
    virtual bool gestureRecognizerShouldBegin(GestureRecognizer& recognizer) { return true; }

    // Ends editing of the first responder inside this view.
    virtual bool endEditing(bool force);

    // Appearance values: a value set on the instance is never replaced by a class-wide one.
    void markAppearanceValueSet(const std::string& property);
    bool appearanceValueSetOnInstance(const std::string& property) const;

    // Responder chain: the controller whose root view this is, else the superview.
    Responder* nextResponder() const override;
    ViewController* viewController() const { return viewController_; }
    void setViewController(ViewController* controller) { viewController_ = controller; }

    // Block animations. The new values are set at once; the layer records each change as
    // an animation, and the completion runs on the main thread once the duration has
    // passed on the clock (with finished = false when the animation was removed early).
    static void animateWithDuration(double duration, Animations animations,
                                    Completion completion = {});
    static void animateWithDuration(double duration, double delay, AnimationOptions options,
                                    Animations animations, Completion completion = {});
    static void animateWithDuration(double duration, double delay, double usingSpringWithDamping,
                                    double initialSpringVelocity, AnimationOptions options,
                                    Animations animations, Completion completion = {});
    // A transition of `view`'s whole content (cross-dissolve and flips).
    static void transitionWithView(const std::shared_ptr<View>& view, double duration,
                                   AnimationOptions options, Animations animations,
                                   Completion completion = {});
    static void performWithoutAnimation(const Animations& actions);
    static void setAnimationsEnabled(bool enabled);
    static bool areAnimationsEnabled();
    // The older begin/commit form.
    static void beginAnimations(const std::string& animationID);
    static void setAnimationDuration(double duration);
    static void setAnimationDelay(double delay);
    static void setAnimationCurve(ViewAnimationCurve curve);
    static void setAnimationBeginsFromCurrentState(bool fromCurrentState);
    static void setAnimationDidStop(
        std::function<void(const std::string& animationID, bool finished)> didStop);
    static void commitAnimations();

    // The layout pass of every window runs once per turn of the run loop.
    static void layoutPendingViews();

    // Objects that other code attaches to a view under a key of its own (a table's
    // data-source cache, an asynchronous load's tag): held strongly, or weakly. Setting
    // nullptr removes the entry.
    void setAssociatedObject(const void* key, std::shared_ptr<void> object);
    void setWeakAssociatedObject(const void* key, const std::shared_ptr<void>& object);
    // nullptr when nothing is attached, or when a weakly attached object has gone.
    std::shared_ptr<void> associatedObject(const void* key) const;

  private:
    friend class Window;
    friend class Layer;
    // Tells the window showing this view that what this view and its subviews show, where
    // they are now, changed (called before and after a change of where they are).
    // `evenIfHidden`: also when this view itself is hidden or transparent (it is about to show
    // or has just stopped showing).
    void damageSubtree(bool evenIfHidden = false);
    // The window that shows this view, when it and the views above it show (this one
    // whatever it is when `evenIfHidden`), and only when the window is not already to be
    // rendered whole.
    Window* damageableWindow(bool evenIfHidden) const;
    // Marks `area` (bounds coordinates) on `window`, through the clips and transforms on the
    // way up; less what views in front hide of it when `lessHidden`.
    void damageOn(Window& window, Rect area, bool lessHidden = false) const;
    // What this view and its shown subviews draw, in bounds coordinates, cut by its clip.
    Rect subtreeExtent() const;
    // `area` (window coordinates) less the bands at its edges that the views drawn after this
    // view's own drawing (its subviews, and those in front of it) hide behind opaque pixels.
    Rect unhiddenPart(const Window& window, Rect area) const;
    void attach(const std::shared_ptr<View>& view, std::size_t index);
    void detachSubview(View* view);
    void notifyWillMoveToWindow(Window* newWindow);
    void notifyDidMoveToWindow();
    void runLayout();
    void resizeSubviews(Size oldSize);
    void recordChange(const char* keyPath, AnimationValue from, AnimationValue to);

    View* superview_ = nullptr;
    std::vector<std::shared_ptr<View>> subviews_;
    ViewController* viewController_ = nullptr;
    Layer layer_;

    Point center_;
    Rect bounds_;
    AffineTransform transform_;
    double alpha_ = 1.0;
    bool hidden_ = false;
    std::optional<graphics::Color> backgroundColor_;
    std::optional<graphics::Color> tintColor_;
    bool opaque_ = true;
    ContentMode contentMode_ = ContentMode::ScaleToFill;
    bool userInteractionEnabled_ = true;
    bool exclusiveTouch_ = false;
    bool multipleTouchEnabled_ = false;
    long tag_ = 0;
    std::optional<std::string> accessibilityLabel_;
    unsigned autoresizingMask_ = ViewAutoresizingNone;
    bool autoresizesSubviews_ = true;
    bool needsLayout_ = true;
    bool needsDisplay_ = true;
    Rect drawnArea_ = RectNull();
    std::vector<std::shared_ptr<GestureRecognizer>> recognizers_;
    std::set<std::string> appearanceSet_;
    struct Association {
        std::shared_ptr<void> strong;
        std::weak_ptr<void> weak;
    };
    std::map<const void*, Association> associations_;
};

}  // namespace ui

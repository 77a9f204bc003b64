#pragma once

#include <cstdint>
#include <memory>

#include "platform/ui/View.h"

namespace ui {

class PanGestureRecognizer;
class PinchGestureRecognizer;
class Touch;
class ScrollView;

// What a scroll view tells its delegate. Every method is optional.
class ScrollViewDelegate {
  public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView& scrollView) {}
    virtual void scrollViewWillBeginDragging(ScrollView& scrollView) {}
    virtual void scrollViewDidEndDragging(ScrollView& scrollView, bool willDecelerate) {}
    virtual void scrollViewWillBeginDecelerating(ScrollView& scrollView) {}
    virtual void scrollViewDidEndDecelerating(ScrollView& scrollView) {}
    virtual void scrollViewDidEndScrollingAnimation(ScrollView& scrollView) {}
    virtual bool scrollViewShouldScrollToTop(ScrollView& scrollView) { return true; }
    virtual void scrollViewDidScrollToTop(ScrollView& scrollView) {}
    // Null: the scroll view does not zoom.
    virtual std::shared_ptr<View> viewForZoomingInScrollView(ScrollView& scrollView) {
        return nullptr;
    }
    virtual void scrollViewWillBeginZooming(ScrollView& scrollView, View* withView) {}
    virtual void scrollViewDidZoom(ScrollView& scrollView) {}
    virtual void scrollViewDidEndZooming(ScrollView& scrollView, View* withView, double atScale) {}
};

// A view whose content is larger than itself. The content offset is the bounds origin;
// a pan moves it, and a fling goes on decelerating, step by step on the clock. Past the
// edges it gives way by half the finger's move and springs back when let go.
class ScrollView : public View {
  public:
    // Per millisecond, the share of the speed a fling keeps.
    static constexpr double kDecelerationRateNormal = 0.998;
    static constexpr double kDecelerationRateFast = 0.99;
    // The duration of an animated scroll or zoom.
    static constexpr double kScrollAnimationDuration = 0.3;

    ScrollView();
    explicit ScrollView(const Rect& frame);
    ~ScrollView() override;

    std::shared_ptr<ScrollViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<ScrollViewDelegate>& delegate) { delegate_ = delegate; }

    Size contentSize() const { return contentSize_; }
    virtual void setContentSize(Size size);
    Point contentOffset() const { return bounds().origin; }
    // Moves the content at once (reports a scroll when it moved).
    virtual void setContentOffset(Point offset);
    // Animated: the offset moves over kScrollAnimationDuration on the clock, reporting
    // each step, then the end of the scrolling animation.
    void setContentOffset(Point offset, bool animated);
    EdgeInsets contentInset() const { return contentInset_; }
    virtual void setContentInset(const EdgeInsets& insets);
    EdgeInsets scrollIndicatorInsets() const { return indicatorInsets_; }
    void setScrollIndicatorInsets(const EdgeInsets& insets) { indicatorInsets_ = insets; }
    // Scrolls the least distance that shows `rect` (content coordinates).
    void scrollRectToVisible(const Rect& rect, bool animated);

    // The offsets the content may rest at.
    Point minimumContentOffset() const;
    Point maximumContentOffset() const;

    bool isScrollEnabled() const { return scrollEnabled_; }
    bool scrollEnabled() const { return scrollEnabled_; }
    void setScrollEnabled(bool enabled);
    bool isPagingEnabled() const { return pagingEnabled_; }
    bool pagingEnabled() const { return pagingEnabled_; }
    void setPagingEnabled(bool enabled) { pagingEnabled_ = enabled; }
    bool bounces() const { return bounces_; }
    void setBounces(bool bounces) { bounces_ = bounces; }
    bool alwaysBounceVertical() const { return alwaysBounceVertical_; }
    void setAlwaysBounceVertical(bool on) { alwaysBounceVertical_ = on; }
    bool alwaysBounceHorizontal() const { return alwaysBounceHorizontal_; }
    void setAlwaysBounceHorizontal(bool on) { alwaysBounceHorizontal_ = on; }
    bool isDirectionalLockEnabled() const { return directionalLock_; }
    void setDirectionalLockEnabled(bool on) { directionalLock_ = on; }
    bool scrollsToTop() const { return scrollsToTop_; }
    void setScrollsToTop(bool on) { scrollsToTop_ = on; }
    double decelerationRate() const { return decelerationRate_; }
    void setDecelerationRate(double rate) { decelerationRate_ = rate; }
    bool delaysContentTouches() const { return delaysContentTouches_; }
    void setDelaysContentTouches(bool on) { delaysContentTouches_ = on; }
    bool canCancelContentTouches() const { return canCancelContentTouches_; }
    void setCanCancelContentTouches(bool on) { canCancelContentTouches_ = on; }

    bool showsHorizontalScrollIndicator() const { return showsHorizontal_; }
    void setShowsHorizontalScrollIndicator(bool on) { showsHorizontal_ = on; }
    bool showsVerticalScrollIndicator() const { return showsVertical_; }
    void setShowsVerticalScrollIndicator(bool on) { showsVertical_ = on; }
    // Shows the indicators for a moment (until the clock passes indicatorsVisibleUntil).
    void flashScrollIndicators();
    double indicatorsVisibleUntil() const { return indicatorsUntil_; }

    // The finger is down on the content (tracking), has moved it (dragging), or the
    // content moves on after the finger lifted (decelerating).
    bool isTracking() const { return tracking_; }
    bool isDragging() const { return dragging_; }
    bool isDecelerating() const { return decelerating_; }
    // An animated scroll (setContentOffset animated, paging, spring back) is running.
    bool isScrollAnimating() const { return animation_.active; }

    // Zooming: the delegate's view for zooming is scaled about the content's origin.
    double zoomScale() const { return zoomScale_; }
    void setZoomScale(double scale);
    void setZoomScale(double scale, bool animated);
    double minimumZoomScale() const { return minimumZoomScale_; }
    void setMinimumZoomScale(double scale) { minimumZoomScale_ = scale; }
    double maximumZoomScale() const { return maximumZoomScale_; }
    void setMaximumZoomScale(double scale) { maximumZoomScale_ = scale; }
    // Zooms so that `rect` (in the zooming view's coordinates) fills the bounds.
    void zoomToRect(const Rect& rect, bool animated);
    bool isZooming() const { return zooming_; }
    bool bouncesZoom() const { return bouncesZoom_; }
    void setBouncesZoom(bool on) { bouncesZoom_ = on; }

    std::shared_ptr<PanGestureRecognizer> panGestureRecognizer() const { return pan_; }
    std::shared_ptr<PinchGestureRecognizer> pinchGestureRecognizer() const { return pinch_; }

    // Stops a fling or an animated scroll where it is.
    void stopScrolling();

    // A desktop's pointer (the display sets it while a window shows the application): a
    // drag lifted off in motion coasts only briefly, as a desktop's lists do, rather than
    // a phone's long fling.
    static void setDesktopPointer(bool on);
    static bool isDesktopPointer();
    // Per millisecond, the share of the speed a coast keeps with a desktop's pointer, and
    // the fastest it starts at (points per second).
    static constexpr double kDesktopDecelerationRate = 0.99;
    static constexpr double kDesktopMaximumCoastVelocity = 1500.0;

    // Which way the content can move: its size with the insets larger than the bounds that
    // way. A list that moves only sideways is wider than its bounds and not taller.
    bool movesSideways() const;
    bool movesUpAndDown() const;
    bool movesOnlySideways() const { return movesSideways() && !movesUpAndDown(); }

    // How a desktop wheel's turn moves this content, in points of offset: `turn.y` is the
    // plain wheel's (positive towards the user), `turn.x` a horizontal wheel's or a trackpad's
    // sideways move (positive to the right). The plain wheel's turn goes sideways with Shift
    // held (`shift`), and so it does on a list that moves only sideways, unless it comes to
    // that list from a list inside it that moves up and down (`pastUpAndDown`: a list scrolled
    // to its end does not turn the pages around it). Zero in a direction the content cannot
    // move, or not further (it rests at that edge).
    Point wheelStep(Point turn, bool shift = false, bool pastUpAndDown = false) const;
    // A desktop wheel's turn (or a trackpad's smooth one): the content moves by wheelStep at
    // once, within its edges and with no momentum of its own, and a motion under way stops.
    // False, moving nothing, when the content cannot move that way (scrolling off, nothing
    // to scroll, at the edge already) or the view pages (whose pages a drag turns).
    bool scrollByWheel(Point turn, bool shift = false, bool pastUpAndDown = false);

    // A finger coming down on content that still coasts after a drag stops it and is the
    // scroll view's: true when it did, and then that touch reaches none of the content's
    // recognisers or controls (the window gives it to this view), only the scroll view's
    // own drag.
    bool stopForTouch(const std::shared_ptr<Touch>& touch);

    // A drag does not begin where the content can move in no direction, so that the
    // screen's own gestures (a swipe back) get it.
    bool gestureRecognizerShouldBegin(GestureRecognizer& recognizer) override;

  protected:
    // Called after every change of the offset (before the delegate hears of it), and
    // after the size of the bounds changed: tables and collections lay their cells here.
    virtual void contentOffsetDidChange() {}
    void layoutSubviews() override;

  private:
    void setUp();
    void handlePan();
    void handlePinch();
    bool canScrollHorizontally() const;
    bool canScrollVertically() const;
    Point clampedOffset(Point offset) const;
    Point rubberBandedOffset(Point offset) const;
    void startDeceleration(Point velocity);
    void decelerationStep();
    void animateTo(Point target, bool isDeceleration);
    void animationStep();
    void scheduleStep();
    void cancelTimer();
    void finishMotion();
    // Zooms to `scale`, keeping `mid` (a point of the zoomed view, unscaled) in the middle.
    void zoomAbout(const std::shared_ptr<View>& view, double scale, Point mid, bool animated);
    void applyZoom(double scale);

    std::weak_ptr<ScrollViewDelegate> delegate_;
    std::shared_ptr<PanGestureRecognizer> pan_;
    std::shared_ptr<PinchGestureRecognizer> pinch_;
    Size contentSize_;
    EdgeInsets contentInset_;
    EdgeInsets indicatorInsets_;
    bool scrollEnabled_ = true;
    bool pagingEnabled_ = false;
    bool bounces_ = true;
    bool alwaysBounceVertical_ = false;
    bool alwaysBounceHorizontal_ = false;
    bool directionalLock_ = false;
    bool scrollsToTop_ = true;
    bool delaysContentTouches_ = true;
    bool canCancelContentTouches_ = true;
    bool showsHorizontal_ = true;
    bool showsVertical_ = true;
    double decelerationRate_ = kDecelerationRateNormal;
    double indicatorsUntil_ = 0;

    bool tracking_ = false;
    bool dragging_ = false;
    bool decelerating_ = false;
    Point dragStartOffset_;

    struct Animation {
        bool active = false;
        bool deceleration = false;  // ends with did-end-decelerating, not scrolling-animation
        Point from;
        Point to;
        double start = 0;
        double duration = 0;
    } animation_;
    Point velocity_;  // points per second while decelerating freely
    double lastStepTime_ = 0;
    std::uint64_t timer_ = 0;

    double zoomScale_ = 1;
    double minimumZoomScale_ = 1;
    double maximumZoomScale_ = 1;
    bool bouncesZoom_ = true;
    bool zooming_ = false;
    double pinchStartScale_ = 1;
    Size lastBoundsSize_;
    double coastRate_ = kDecelerationRateNormal;
    std::weak_ptr<Touch> stoppingTouch_;
};

}  // namespace ui

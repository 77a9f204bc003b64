#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/Event.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Object.h"
#include "platform/ui/TargetAction.h"

namespace ui {

class GestureArena;
class GestureRecognizer;
class View;

enum class GestureRecognizerState {
    Possible,
    Began,
    Changed,
    Ended,
    Cancelled,
    Failed,
    Recognized = Ended
};

class GestureRecognizerDelegate {
  public:
    virtual ~GestureRecognizerDelegate() = default;
    virtual bool gestureRecognizerShouldBegin(GestureRecognizer& gestureRecognizer) { return true; }
    // Whether the two may recognise at the same time (asked both ways; one yes is enough).
    virtual bool gestureRecognizer(
        GestureRecognizer& gestureRecognizer,
        GestureRecognizer& shouldRecognizeSimultaneouslyWithGestureRecognizer) {
        return false;
    }
    virtual bool gestureRecognizer(GestureRecognizer& gestureRecognizer,
                                   Touch& shouldReceiveTouch) {
        return true;
    }
};

// Turns a sequence of touches into a gesture. Discrete kinds (tap, swipe) go from
// possible straight to recognised; continuous kinds (pan, pinch, rotation, long press)
// go through began, changed and ended, sending their actions at each step. A custom
// recogniser overrides the touch methods and sets its state.
class GestureRecognizer : public Object {
  public:
    GestureRecognizer() = default;
    ~GestureRecognizer() override;

    template <class T, class Action>
    void addTarget(T* target, Action action) {
        auto pair = TargetAction::make(target, action);
        for (auto& t : targets_) {
            if (t.sameAs(pair))
                return;
        }
        targets_.push_back(std::move(pair));
    }
    template <class T, class Action>
    void addTarget(const std::shared_ptr<T>& target, Action action) {
        addTarget(target.get(), action);
    }
    // A handler called like an action, with the recogniser.
    void addHandler(std::function<void(GestureRecognizer&)> handler);
    // Removes the pairs of `target` (every target when null).
    void removeTarget(const void* target);

    GestureRecognizerState state() const { return state_; }
    // Called by the recogniser itself (and by custom ones). Moving to began or
    // recognised may be refused (the delegate, a recogniser that must fail first, or
    // another gesture in progress): the recogniser then fails or waits.
    void setState(GestureRecognizerState state);

    std::shared_ptr<View> view() const;
    View* viewPointer() const { return view_; }
    void setView(View* view);

    bool isEnabled() const { return enabled_; }
    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool cancelsTouchesInView() const { return cancelsTouchesInView_; }
    void setCancelsTouchesInView(bool cancels) { cancelsTouchesInView_ = cancels; }
    bool delaysTouchesBegan() const { return delaysTouchesBegan_; }
    void setDelaysTouchesBegan(bool delays) { delaysTouchesBegan_ = delays; }
    bool delaysTouchesEnded() const { return delaysTouchesEnded_; }
    void setDelaysTouchesEnded(bool delays) { delaysTouchesEnded_ = delays; }

    std::shared_ptr<GestureRecognizerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<GestureRecognizerDelegate>& delegate) {
        delegate_ = delegate;
    }

    // This recogniser recognises only once `other` has failed.
    void requireGestureRecognizerToFail(const std::shared_ptr<GestureRecognizer>& other);
    std::vector<std::shared_ptr<GestureRecognizer>> failureRequirements() const;

    // Where the gesture is: the centroid of its touches.
    virtual Point locationInView(const View* view) const;
    Point locationInView(const std::shared_ptr<View>& view) const {
        return locationInView(view.get());
    }
    Point locationInView(std::nullptr_t) const {
        return locationInView(static_cast<const View*>(nullptr));
    }
    Point locationOfTouch(long touchIndex, const View* view) const;
    Point locationOfTouch(long touchIndex, std::nullptr_t) const {
        return locationOfTouch(touchIndex, static_cast<const View*>(nullptr));
    }
    Point locationOfTouch(long touchIndex, const std::shared_ptr<View>& view) const {
        return locationOfTouch(touchIndex, view.get());
    }
    long numberOfTouches() const { return static_cast<long>(touches_.size()); }

    // Touch input, given by the window.
    virtual void touchesBegan(const TouchSet& touches, const Event* event);
    virtual void touchesMoved(const TouchSet& touches, const Event* event);
    virtual void touchesEnded(const TouchSet& touches, const Event* event);
    virtual void touchesCancelled(const TouchSet& touches, const Event* event);
    // Back to possible, between gestures.
    virtual void reset();

    virtual bool canPreventGestureRecognizer(
        const GestureRecognizer& preventedGestureRecognizer) const {
        return true;
    }
    virtual bool canBePreventedByGestureRecognizer(
        const GestureRecognizer& preventingGestureRecognizer) const {
        return true;
    }
    // Continuous kinds report began/changed/ended; discrete ones only recognised.
    virtual bool isDiscrete() const { return false; }

    // The window's gesture bookkeeping (set while the recogniser takes part in a gesture).
    GestureArena* arena() const { return arena_; }
    void setArena(GestureArena* arena) { arena_ = arena; }
    // A recognition waiting for a recogniser that must fail first.
    bool isWaitingToRecognize() const { return pending_.has_value(); }
    void resolvePending(bool proceed);
    // The touches currently tracked, in the order they began.
    const TouchSet& trackedTouches() const { return touches_; }
    // Sends every action now.
    void sendActions();
    // Last known location (kept after the touches have ended).
    Point lastWindowLocation() const { return lastLocation_; }

    // Kept by the window's gesture bookkeeping around each touch call.
    void trackTouches(const TouchSet& touches);
    void untrackTouches(const TouchSet& touches);
    // Back to possible with no touches (the bookkeeping's part of a reset).
    void resetState() {
        state_ = GestureRecognizerState::Possible;
        pending_.reset();
        touches_.clear();
    }

  protected:
    void updateLastLocation();

  private:
    void applyState(GestureRecognizerState state);

    GestureRecognizerState state_ = GestureRecognizerState::Possible;
    std::optional<GestureRecognizerState> pending_;
    View* view_ = nullptr;
    bool enabled_ = true;
    bool cancelsTouchesInView_ = true;
    bool delaysTouchesBegan_ = false;
    bool delaysTouchesEnded_ = true;
    std::weak_ptr<GestureRecognizerDelegate> delegate_;
    std::vector<TargetAction> targets_;
    std::vector<std::weak_ptr<GestureRecognizer>> mustFail_;
    TouchSet touches_;
    Point lastLocation_;
    GestureArena* arena_ = nullptr;
};

}  // namespace ui

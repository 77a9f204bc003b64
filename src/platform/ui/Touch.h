#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "platform/ui/Geometry.h"

namespace ui {

class View;
class Window;

enum class TouchPhase { Began, Moved, Stationary, Ended, Cancelled };

// One finger on the screen, from touch-down to lift-off. Positions are kept in window
// coordinates and converted on request.
class Touch {
  public:
    Touch(int finger, std::shared_ptr<Window> window, Point location, double timestamp);

    int finger() const { return finger_; }
    TouchPhase phase() const { return phase_; }
    double timestamp() const { return timestamp_; }
    int tapCount() const { return tapCount_; }
    // The view the touch began in (after hit-testing).
    std::shared_ptr<View> view() const { return view_.lock(); }
    std::shared_ptr<Window> window() const { return window_.lock(); }

    // In `view`'s coordinates; in the window's when `view` is null.
    Point locationInView(const View* view) const;
    Point previousLocationInView(const View* view) const;
    Point locationInView(const std::shared_ptr<View>& view) const {
        return locationInView(view.get());
    }
    Point previousLocationInView(const std::shared_ptr<View>& view) const {
        return previousLocationInView(view.get());
    }
    Point locationInView(std::nullptr_t) const { return location_; }
    Point previousLocationInView(std::nullptr_t) const { return previous_; }
    Point windowLocation() const { return location_; }

    // Moved by the window as input arrives.
    void update(TouchPhase phase, Point location, double timestamp);
    void setView(const std::shared_ptr<View>& view) { view_ = view; }
    void setTapCount(int count) { tapCount_ = count; }

  private:
    int finger_;
    TouchPhase phase_ = TouchPhase::Began;
    std::weak_ptr<Window> window_;
    std::weak_ptr<View> view_;
    Point location_;
    Point previous_;
    double timestamp_;
    int tapCount_ = 1;
};

using TouchSet = std::vector<std::shared_ptr<Touch>>;

}  // namespace ui

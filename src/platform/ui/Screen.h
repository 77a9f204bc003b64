#pragma once

#include <atomic>

#include "platform/ui/Geometry.h"

namespace foundation {
template <class T>
class Shared;
}  // namespace foundation

namespace ui {

// Posted by the main screen (the object) when its scale changed: what was made for its pixels
// is made again.
inline constexpr const char* UIScreenModeDidChangeNotification =
    "UIScreenModeDidChangeNotification";

// The device's screen: 320 × 568 points at scale 2 unless a test or the display says
// otherwise. The scale is the pixels per point the views are drawn at: the display's window
// sets it when it opens and whenever its own changes, and image contexts asked for the
// screen's scale (graphics::Context::screenScale) get it too.
class Screen {
  public:
    static constexpr double kDefaultScale = 2.0;

    static Screen& mainScreen();

    Rect bounds() const { return bounds_; }
    void setBounds(const Rect& bounds) { bounds_ = bounds; }
    double scale() const { return scale_.load(); }
    // Posts UIScreenModeDidChangeNotification when the scale changes; a scale of no size is
    // refused.
    void setScale(double scale);
    // The bounds less the status bar when it shows.
    Rect applicationFrame() const;

  private:
    friend class foundation::Shared<Screen>;
    Screen();

    Rect bounds_{0, 0, 320, 568};
    // Read on other threads too (pictures made off the main one).
    std::atomic<double> scale_{kDefaultScale};
};

}  // namespace ui

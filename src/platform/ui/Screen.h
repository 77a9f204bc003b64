#pragma once

#include "platform/ui/Geometry.h"

namespace ui {

// The device's screen: 320 × 568 points at scale 2 unless a test or the display says
// otherwise.
class Screen {
  public:
    static Screen& mainScreen();

    Rect bounds() const { return bounds_; }
    void setBounds(const Rect& bounds) { bounds_ = bounds; }
    double scale() const { return scale_; }
    void setScale(double scale) { scale_ = scale; }
    // The bounds less the status bar when it shows.
    Rect applicationFrame() const;

  private:
    Rect bounds_{0, 0, 320, 568};
    double scale_ = 2.0;
};

}  // namespace ui

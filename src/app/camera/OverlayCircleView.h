#pragma once

#include "platform/ui/View.h"

// The veil over the photo in circle blur mode: white everywhere but a round hole whose
// inner half is clear and whose outer half fades to white. The view's alpha makes the
// white a veil.
class OverlayCircleView : public ui::View {
  public:
    explicit OverlayCircleView(const ui::Rect& frame);

    double radius() const { return radius_; }
    // Keeps the hole's centre.
    void setRadius(double radius);
    ui::Point circleCenter() const { return circleCenter_; }
    void setCircleCenter(ui::Point centre);
    const ui::Rect& holeRect() const { return holeRect_; }

    void drawRect(const ui::Rect& rect) override;

  private:
    ui::Point holeCentre() const;

    double radius_ = 80;
    ui::Point circleCenter_;
    ui::Rect holeRect_;
};

#pragma once

#include "platform/ui/View.h"

// The veil over the photo in line blur mode: white everywhere but a clear band whose edges
// fade to white over the band's own height, turned by `angle` degrees about its centre.
class OverlayRectView : public ui::View {
  public:
    explicit OverlayRectView(const ui::Rect& frame);

    // The band's centre in this view; unlike the view's own centre it does not move the view.
    ui::Point bandCenter() const { return bandCenter_; }
    void setBandCenter(ui::Point centre);
    double sizeWidth() const { return sizeWidth_; }
    void setSizeWidth(double width);
    double angle() const { return angle_; }
    void setAngle(double degrees);

    void drawRect(const ui::Rect& rect) override;

  private:
    ui::Point bandCenter_{160, 160};
    double sizeWidth_ = 15;
    double angle_ = 0;
};

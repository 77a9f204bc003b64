#pragma once

#include "platform/graphics/Geometry.h"
#include "platform/ui/Label.h"

// A label whose text sits inside its rectangle moved by (left, top) and shrunk by the
// insets on both axes.
class KVTInsetLabel : public ui::Label {
  public:
    using ui::Label::Label;

    const graphics::EdgeInsets& inset() const { return inset_; }
    void setInset(const graphics::EdgeInsets& inset);

    graphics::Rect textRectForBounds(const graphics::Rect& bounds,
                                     long limitedToNumberOfLines) const override;

  private:
    graphics::EdgeInsets inset_;
};

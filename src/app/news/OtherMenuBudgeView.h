#pragma once

#include <memory>
#include <string>

#include "platform/ui/View.h"

namespace ui {
class ImageView;
class Label;
}  // namespace ui

// The small count badge of the older menu's notices row. It grows to the left for a text
// wider than it was made, and never shrinks back.
class OtherMenuBudgeView : public ui::View {
  public:
    explicit OtherMenuBudgeView(const ui::Rect& frame);

    long count() const { return count_; }
    void setCount(long count);
    void setCountString(const std::string& text);

    std::shared_ptr<ui::ImageView> bgView() const { return bgView_; }
    std::shared_ptr<ui::Label> label() const { return label_; }

  private:
    std::shared_ptr<ui::ImageView> bgView_;
    std::shared_ptr<ui::Label> label_;
    long count_ = 0;
    double loadedWidth_ = 0;
};

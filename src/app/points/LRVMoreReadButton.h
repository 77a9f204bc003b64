#pragma once

#include <memory>

#include "platform/ui/Button.h"
#include "platform/ui/Control.h"

namespace ui {
class ImageView;
}  // namespace ui

// The "more" / "close" toggle of an offer's description: an inner button with an arrow,
// as wide as its title, its right edge kept where it was.
class LRVMoreReadButton : public ui::Control {
  public:
    explicit LRVMoreReadButton(const ui::Rect& frame);

    bool isOpen() const { return isOpen_; }
    void setIsOpen(bool open);
    void layoutSubviews() override;

    // Registers on the inner button, which takes the touches.
    template <class T, class Action>
    void addTarget(T* target, Action action, unsigned forControlEvents);

    std::shared_ptr<ui::Button> button() const { return button_.lock(); }
    std::shared_ptr<ui::ImageView> arrowImageView() const { return arrowImageView_.lock(); }

  private:
    bool isOpen_ = false;
    std::weak_ptr<ui::Button> button_;
    std::weak_ptr<ui::ImageView> arrowImageView_;
};

template <class T, class Action>
void LRVMoreReadButton::addTarget(T* target, Action action, unsigned forControlEvents) {
    if (auto inner = button())
        inner->addTarget(target, action, forControlEvents);
}

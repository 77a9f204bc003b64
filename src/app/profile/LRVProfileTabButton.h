#pragma once

#include <cstdint>
#include <memory>

#include "platform/ui/Button.h"

// A tab of a seller's profile bar, with a number badge right of its title (pushing the
// title left when there is no room).
class LRVProfileTabButton : public ui::Button {
  public:
    explicit LRVProfileTabButton(const ui::Rect& frame);

    void setupProfileTabButton();
    std::int64_t badgeNumber() const { return badgeNumber_; }
    void setBadgeNumber(std::int64_t number);
    std::shared_ptr<ui::Button> badgeButton() const { return badgeButton_.lock(); }
    void layoutSubviews() override;

  private:
    std::int64_t badgeNumber_ = 0;
    std::weak_ptr<ui::Button> badgeButton_;
};

#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/Control.h"

namespace ui {
class Label;
}
class LRVHookProduct;

// The apply control of a shop product: an inner button whose title, look and enabled
// state follow the product's type, state and dates, and the points it costs.
class LRVRewardPointButton : public ui::Control {
  public:
    static constexpr double kWidth = 270;
    static constexpr double kHeight = 44;

    LRVRewardPointButton();
    // 270 × 44 at the origin, no autoresizing.
    static std::shared_ptr<LRVRewardPointButton> rewardPointButtonFromNib();

    void awakeFromNib() override;

    // Targets go to the inner button: taps reach the owner as its events.
    template <class T, class Action>
    void addTarget(T* target, Action action, unsigned forControlEvents) {
        if (auto inner = button())
            inner->addTarget(target, action, forControlEvents);
    }

    void changeProduct(const std::shared_ptr<LRVHookProduct>& product);
    const std::shared_ptr<LRVHookProduct>& product() const { return product_; }

    // The apply title of a product (nothing for a type without one) and whether applying
    // is possible now; the product cell uses both for its own apply button.
    static std::optional<std::string> titleForApplyButtonForProduct(const LRVHookProduct& product);
    static bool buttonEnabledForProduct(const LRVHookProduct& product);

    // The inner button's state; the control itself stays enabled.
    void setEnabled(bool enabled) override;
    bool isEnabled() const;

    std::shared_ptr<ui::Button> button() const { return button_.lock(); }
    std::shared_ptr<ui::Label> pointLabel() const { return pointLabel_.lock(); }

  private:
    std::shared_ptr<LRVHookProduct> product_;
    std::weak_ptr<ui::Button> button_;
    std::weak_ptr<ui::Label> pointLabel_;
};

/*
 * Turns one shop product into the title, price, background and enabled state of its apply button.
 * Title and enabled state come from two separate decisions on the product's type, status and
 * dates, and neither reads a button, so another view can ask for them alone. changeProduct is
 * where a product reaches the screen: it fills title and price, then setEnabled, then the look of
 * a bought wallpaper, in that order because the later steps overwrite the earlier ones.
 */
#include "app/points/LRVRewardPointButton.h"

#include <cmath>

#include "app/points/LRVHookProduct.h"
#include "app/service/LRVAccountManager.h"
#include "app/service/LRVUserAccount.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Localization.h"
#include "platform/ui/Label.h"

namespace {

using graphics::Color;
using graphics::Font;
using ui::Rect;

// Either expiry is enough to close a product.
bool isClosed(const LRVHookProduct& product) {
    return product.isDisplayExpired() || product.isExpired();
}

// Without an SNS identifier the member counts as not subscribed, so a hook product keeps its
// enabled title and button.
bool memberIsSubscribed(const LRVHookProduct& product) {
    const auto member = LRVAccountManager::currentAccount().SNSIdentifier();
    return member && product.isUserSubscribed(*member);
}

}  // namespace

LRVRewardPointButton::LRVRewardPointButton() : ui::Control(Rect(0, 0, kWidth, kHeight)) {
    auto inner = std::make_shared<ui::Button>(Rect(0, 0, kWidth, kHeight));
    inner->titleLabel()->setFont(Font::boldSystemFont(15));
    inner->setTitleColor(Color::white(), ui::ControlStateNormal);
    inner->setTitleColor(Color::white(0.85), ui::ControlStateDisabled);
    inner->titleLabel()->setAdjustsFontSizeToFitWidth(true);
    inner->titleLabel()->setMinimumScaleFactor(0.6);
    addSubview(inner);
    button_ = inner;
    // The price lies over the inner button, from x 34 to 94, and takes no touches, so a tap on the
    // digits still reaches the button below.
    auto point = std::make_shared<ui::Label>(Rect(34, 0, 60, kHeight));
    point->setFont(Font::boldSystemFont(17));
    point->setTextColor(Color::white());
    point->setBackgroundColor(Color::clear());
    point->setUserInteractionEnabled(false);
    addSubview(point);
    pointLabel_ = point;
}

// Nothing is loaded from a nib here, so awakeFromNib has to be called by hand; without it both
// background images would be missing.
std::shared_ptr<LRVRewardPointButton> LRVRewardPointButton::rewardPointButtonFromNib() {
    auto control = std::make_shared<LRVRewardPointButton>();
    control->awakeFromNib();
    control->setFrame(Rect(0, 0, kWidth, kHeight));
    control->setAutoresizingMask(ui::ViewAutoresizingNone);
    return control;
}

void LRVRewardPointButton::awakeFromNib() {
    ui::Control::awakeFromNib();
    if (auto inner = button()) {
        inner->setBackgroundImage(graphics::Image::named("sample_reward_button.png"),
                                  ui::ControlStateNormal);
        inner->setBackgroundImage(graphics::Image::named("sample_reward_button_off.png"),
                                  ui::ControlStateDisabled);
        inner->setExclusiveTouch(true);
    }
}

std::optional<std::string> LRVRewardPointButton::titleForApplyButtonForProduct(
    const LRVHookProduct& product) {
    using foundation::localizedString;
    if (product.isHookProduct()) {
        return localizedString(memberIsSubscribed(product) ? "RIDD_PROFILE_SEND_BUTTON_DISABLE"
                                                           : "RIDD_PROFILE_SEND_BUTTON_ENABLE");
    }
    if (product.isProductTypeRewardSubscribe()) {
        // A missing count is 0 and fractions are dropped: 2.7 shows as 2, while 0.9 falls through
        // to the titles for no entry. With one entry or more the count is shown even when the
        // product is closed.
        const double entries = std::trunc(product.subscribeCount().value_or(0));
        if (entries >= 1) {
            const auto count = static_cast<long long>(entries);
            return foundation::format(
                foundation::localizedStringForCount("REWARD_LIMITED_TAB_BUTTON3", count), count);
        }
        return localizedString(isClosed(product) ? "REWARD_LIMITED_TAB_BUTTON4"
                                                 : "REWARD_LIMITED_TAB_BUTTON1");
    }
    if (product.isProductTypeRewardPurchase()) {
        // Tested before the dates, so a bought wallpaper keeps the download title after closing,
        // though buttonEnabledForProduct then disables it.
        if (product.productType() == 4 && product.purchaseStatus() == 1)
            return localizedString("REWARD_WALL_PAPER_CELL_DOWNLOAD_BUTTON");
        if (product.isProductTypeRewardPurchaseAndCanPurchase())
            return localizedString(isClosed(product) ? "REWARD_LIMITED_TAB_BUTTON8"
                                                     : "REWARD_LIMITED_TAB_BUTTON5");
        return localizedString("REWARD_LIMITED_TAB_BUTTON6");
    }
    return std::nullopt;
}

bool LRVRewardPointButton::buttonEnabledForProduct(const LRVHookProduct& product) {
    if (product.isHookProduct())
        return !memberIsSubscribed(product);
    // Earlier entries do not disable the button; only closing does.
    if (product.isProductTypeRewardSubscribe())
        return !isClosed(product);
    if (product.productType() == 4)  // a bought wallpaper downloads again
        return !isClosed(product);
    if (product.productType() == 2 || product.productType() == 6)
        return !isClosed(product) && product.purchaseStatus() == 0;
    return false;
}

// A null product clears title and price and disables the button, and a product without a required
// price shows an empty one.
void LRVRewardPointButton::changeProduct(const std::shared_ptr<LRVHookProduct>& product) {
    product_ = product;
    auto inner = button();
    auto point = pointLabel();
    if (!inner || !point)
        return;
    inner->setTitle(product ? titleForApplyButtonForProduct(*product) : std::nullopt,
                    ui::ControlStateNormal);
    point->setText(product && product->requirePoint()
                       ? foundation::decimalText(*product->requirePoint())
                       : std::string());
    setEnabled(product && buttonEnabledForProduct(*product));
    // Must follow setEnabled, which for an enabled button sets the left inset to 100 and shows the
    // price; a bought wallpaper has no price to show, so both are undone here.
    if (product && product->productType() == 4 && product->purchaseStatus() == 1) {
        inner->setBackgroundImage(graphics::Image::named("sample_reward_use_button.png"),
                                  ui::ControlStateNormal);
        inner->setTitleEdgeInsets({0, 4, 0, 4});
        point->setHidden(true);
    } else {
        // Puts the usual background back, since the product shown before may have been a bought
        // wallpaper.
        inner->setBackgroundImage(graphics::Image::named("sample_reward_button.png"),
                                  ui::ControlStateNormal);
    }
}

// The price shows only while enabled. The title then has 270 - 100 - 4 = 166 points of width,
// clear of the price that ends at 94; when disabled it takes nearly the full width.
void LRVRewardPointButton::setEnabled(bool enabled) {
    auto inner = button();
    if (!inner)
        return;
    inner->setEnabled(enabled);
    // Enabled titles start right of the price.
    inner->setTitleEdgeInsets({0, enabled ? 100.0 : 4.0, 0, 4});
    if (auto point = pointLabel())
        point->setHidden(!enabled);
}

bool LRVRewardPointButton::isEnabled() const {
    auto inner = button();
    return inner && inner->isEnabled();
}

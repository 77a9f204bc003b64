/*
 * A button that remembers its title and icon apart from what it shows, so that both can be put
 * back after loading. Every way of creating it runs the same setup, which ends in the idle state.
 * setIsLoading() switches between spinner and content, while setTitle() and setIcon() only store
 * their value during loading and leave showing it to the end of the load.
 */
#include "app/points/LRVActionButton.h"

#include <algorithm>

#include "app/uikit/UIButton+LRVUtilities.h"
#include "app/uikit/UIColor+LirvaneColor.h"
#include "app/uikit/UIImage+LRVUtilities.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"

LRVActionButton::LRVActionButton() {
    setupProductActionButton();
}

LRVActionButton::LRVActionButton(const graphics::Rect& frame) : ui::Button(frame) {
    setupProductActionButton();
}

// The constructor has already run the setup by now; it is repeated here so that these settings win
// over those loaded from the nib.
void LRVActionButton::awakeFromNib() {
    ui::Button::awakeFromNib();
    setupProductActionButton();
}

void LRVActionButton::setupProductActionButton() {
    setAdjustsImageWhenHighlighted(true);
    setAdjustsImageWhenDisabled(true);
    setIsMultiline(false);
    titleLabel()->setAdjustsFontSizeToFitWidth(true);
    // A long title shrinks to 70 percent at most, for example from 20 points to 14, before it is
    // cut off.
    titleLabel()->setMinimumScaleFactor(0.7);

    graphics::Color white = graphics::Color::white();
    setTitleColor(white, ui::ControlStateNormal);
    setTitleColor(LirvaneColor::touchedColor(white), ui::ControlStateHighlighted);
    graphics::Image background = graphics::Image::named("00_btn_conversion_540");
    setBackgroundImage(background, ui::ControlStateNormal);
    setBackgroundImage(LRVUtilities::touchedImage(background), ui::ControlStateHighlighted);

    // The opposite insets of 10 on the image and the title keep a gap between the two.
    setImageEdgeInsets({0, 0, 0, 10});
    setTitleEdgeInsets({0, 10, 0, 0});
    LRVUtilities::adjustInsetsWithContentInsets(*this, {0, 0, 0, 0});

    // Setup can run twice on one button, and without this a second spinner would be left in it.
    if (auto old = indicatorView_.lock())
        old->removeFromSuperview();
    auto indicator =
        std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::White);
    indicator->setHidesWhenStopped(true);
    addSubview(indicator);
    indicatorView_ = indicator;
    loading_ = true;  // so that the call below takes effect
    setIsLoading(false, false);
}

void LRVActionButton::layoutSubviews() {
    ui::Button::layoutSubviews();
    if (auto indicator = indicatorView_.lock()) {
        // The centre is in the button's own coordinates: bounds of 300 by 44 at the origin put the
        // spinner at (150, 22).
        auto b = bounds();
        indicator->setCenter({b.x() + b.width() / 2, b.y() + b.height() / 2});
    }
}

void LRVActionButton::setIsLoading(bool loading, bool animated) {
    // Set before the early return, so the enabled state follows the argument even when the loading
    // state does not change.
    setEnabled(!loading);
    if (loading == loading_)
        return;
    loading_ = loading;
    auto indicator = indicatorView_.lock();
    if (loading) {
        if (indicator)
            indicator->startAnimating();
        // The base method clears only the visible title; title_ keeps the text for the end of the
        // load.
        ui::Button::setTitle(std::nullopt, ui::ControlStateNormal);
        setImage(graphics::Image(), ui::ControlStateHighlighted);
    } else {
        if (indicator)
            indicator->stopAnimating();
        ui::Button::setTitle(title_, ui::ControlStateNormal);
        setImage(icon_, ui::ControlStateNormal);
        setImage(LRVUtilities::touchedImage(icon_), ui::ControlStateHighlighted);
    }
    if (animated)
        layer().addAnimation(ui::Transition{}, "transition");
}

void LRVActionButton::setIcon(const graphics::Image& icon) {
    if (icon == icon_)
        return;
    icon_ = icon;
    if (!loading_) {
        setImage(icon_, ui::ControlStateNormal);
        setImage(LRVUtilities::touchedImage(icon_), ui::ControlStateHighlighted);
    }
}

void LRVActionButton::setTitle(const std::optional<std::string>& title) {
    if (title == title_)
        return;
    title_ = title;
    // While loading, the new title is only stored, as showing it would put text beside the
    // spinner.
    if (!loading_)
        ui::Button::setTitle(title_, ui::ControlStateNormal);
}

double LRVActionButton::fontSize() const {
    return titleLabel()->font().pointSize();
}

void LRVActionButton::setIsMultiline(bool multiline) {
    multiline_ = multiline;
    auto label = titleLabel();
    // Zero lines means no limit, which lets the title wrap as far as it needs.
    label->setNumberOfLines(multiline ? 0 : 1);
    label->setLineBreakMode(multiline ? graphics::LineBreakMode::WordWrap
                                      : graphics::LineBreakMode::TruncateTail);
    label->setTextAlignment(graphics::TextAlignment::Center);
}

// Layout comes first because the label's current width decides where the text wraps. The height of
// 1e6 leaves the text practically unbounded. A fitted height of 20 gives 30 and is raised to 44;
// one of 60 gives 70.
double LRVActionButton::heightForText() {
    layoutIfNeeded();
    auto label = titleLabel();
    double fitted = label->sizeThatFits({label->bounds().width(), 1e6}).height;
    return std::max(fitted + 10, 44.0);
}

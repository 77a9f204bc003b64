/*
 * A tab button that carries a badge as a subview and places it by hand. The constructor styles the
 * button and creates the badge, setBadgeNumber changes its text and visibility, and layoutSubviews
 * fits badge and title into the width. A new number asks for a new layout, since the badge's width
 * depends on its text.
 */
#include "app/profile/LRVProfileTabButton.h"

#include <algorithm>
#include <cmath>

#include "app/uikit/UIButton+LRVUtilities.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Label.h"

LRVProfileTabButton::LRVProfileTabButton(const ui::Rect& frame) : ui::Button(frame) {
    setupProfileTabButton();
}

void LRVProfileTabButton::setupProfileTabButton() {
    setBackgroundImage(
        graphics::Image::named("s_timeLine_tab_left.png").resizableImage({10, 10, 10, 10}),
        ui::ControlStateNormal);
    setBackgroundImage(
        graphics::Image::named("s_timeLine_tab_left_active.png").resizableImage({10, 10, 10, 10}),
        ui::ControlStateSelected);
    setTitleColor(graphics::Color::white(0.45), ui::ControlStateNormal);
    LRVUtilities::setTouchedColorsAnimated(*this, false);
    titleLabel()->setFont(graphics::Font::boldSystemFont(16));
    setAdjustsImageWhenHighlighted(true);
    setAdjustsImageWhenDisabled(true);
    // A second call sets the styles again but must not add a second badge.
    if (badgeButton())
        return;
    auto badge = std::make_shared<ui::Button>(ui::Rect(0, 0, 0, 0));
    badge->setUserInteractionEnabled(false);
    badge->setAdjustsImageWhenHighlighted(false);
    badge->setTitleColor(graphics::Color::white(), ui::ControlStateNormal);
    badge->setBackgroundImage(
        graphics::Image::named("00_badge_bg.png").resizableImage({12, 12, 12, 12}),
        ui::ControlStateNormal);
    LRVUtilities::adjustInsetsWithContentInsets(*badge, {2, 6, 2, 6});
    badge->titleLabel()->setFont(graphics::Font::boldSystemFont(14));
    badge->titleLabel()->setLineBreakMode(graphics::LineBreakMode::TruncateTail);
    // The subview list is what keeps the badge alive. badgeButton_ is weak and would be empty
    // after this method without it.
    addSubview(badge);
    badgeButton_ = badge;
    // Needs badgeButton_ to be set already, as it hides the badge through it.
    setBadgeNumber(0);
}

void LRVProfileTabButton::setBadgeNumber(std::int64_t number) {
    badgeNumber_ = number;
    if (auto badge = badgeButton()) {
        // Zero and negative numbers hide the badge and remove its title.
        badge->setHidden(number < 1);
        badge->setTitle(number < 1 ? std::optional<std::string>() : std::to_string(number),
                        ui::ControlStateNormal);
    }
    setNeedsLayout();
}

void LRVProfileTabButton::layoutSubviews() {
    // The base class places the title first, and the frame read below builds on that.
    ui::Button::layoutSubviews();
    auto badge = badgeButton();
    auto title = titleLabel();
    if (!badge || !title)
        return;
    const double width = bounds().width();
    ui::Rect titleFrame = title->frame();
    const double titleRight = titleFrame.maxX();
    badge->sizeToFit();
    const auto background = graphics::Image::named("00_badge_bg.png");
    const double badgeWidth = std::max(background.size().width, badge->frame().width());
    const double badgeHeight = background.size().height;
    double x = 0;
    // Needs a gap of 10 plus the badge right of the title. In a width of 160 with the title ending
    // at 100, a badge of 24 needs 34 of the 60 left and goes to x = 110.
    if (badgeWidth + 10 <= width - titleRight) {
        x = std::ceil(titleRight + 10);
    } else {
        // Otherwise the badge moves to the right edge and the title ends 10 before it. With a
        // title 100 wide ending at 130, x is 136 and the title starts at 26. The second operand
        // keeps the title's start at 10 or more.
        x = std::max(width - badgeWidth, titleFrame.width() + 20);
        titleFrame.origin.x = x - 10 - titleFrame.width();
        title->setFrame(titleFrame);
    }
    badge->setFrame(
        {x, std::floor((bounds().height() - badgeHeight) / 2), badgeWidth, badgeHeight});
}

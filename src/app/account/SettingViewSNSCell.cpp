/*
 * Builds a sharing row once and refills it for each network it has to show. The constructor
 * creates and stacks the views, setCellInfoWithIconName fills in one network's state, and
 * layoutSubviews keeps the button over the switch. The linked and unlinked looks share the same
 * labels, so each fill must set everything in which the two differ.
 */
#include "app/account/SettingViewSNSCell.h"

#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Switch.h"

SettingViewSNSCell::SettingViewSNSCell(ui::TableViewCellStyle style,
                                       const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {
    iconView_ = std::make_shared<ui::ImageView>(ui::Rect{10, 7, 29, 29});
    titleLabel_ = std::make_shared<ui::Label>(ui::Rect{48, 2, 160, 40});
    accountNameLabel_ = std::make_shared<ui::Label>(ui::Rect{48, 22, 160, 18});
    accountNameLabel_->setFont(graphics::Font::systemFont(12));
    accountNameLabel_->setTextColor(graphics::Color::rgb255(150, 150, 156));
    accountSwitch_ = std::make_shared<ui::Switch>(ui::Rect{231, 6, 51, 31});
    // Taps reach the button over the switch.
    accountSwitch_->setUserInteractionEnabled(false);
    accountButton_ = std::make_shared<ui::Button>(ui::Rect{231, 6, 51, 31});
    for (const std::shared_ptr<ui::View>& v : std::initializer_list<std::shared_ptr<ui::View>>{
             iconView_, titleLabel_, accountNameLabel_, accountSwitch_, accountButton_})
        contentView()->addSubview(v);
}

// The button copies the switch's frame after the base class's pass, so the tap area follows a
// switch that was moved or resized.
void SettingViewSNSCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    accountButton_->setFrame(accountSwitch_->frame());
}

void SettingViewSNSCell::setCellInfoWithIconName(const std::string& iconName,
                                                 const std::string& withTitle,
                                                 const std::string& withAccountName,
                                                 bool withSwitchFlg) {
    iconView_->setImage(graphics::Image::named(iconName));
    titleLabel_->setText(withTitle);
    // No animation, so a refilled row does not slide over from its former state.
    accountSwitch_->setOn(withSwitchFlg, false);
    ui::Rect frame = titleLabel_->frame();
    if (withSwitchFlg) {
        titleLabel_->setFont(graphics::Font::fontWithName("Arial-BoldMT", 14));
        // The title starts at 2, so a height of 20 ends it at 22, where the account name begins.
        frame.size.height = 20;
        accountNameLabel_->setText(withAccountName);
        accountNameLabel_->setHidden(false);
    } else {
        titleLabel_->setFont(graphics::Font::fontWithName("Arial-BoldMT", 15));
        frame.size.height = 40;
        // The passed account name is ignored while the switch is off.
        accountNameLabel_->setText(std::string());
        accountNameLabel_->setHidden(true);
    }
    titleLabel_->setFrame(frame);
    titleLabel_->setAdjustsFontSizeToFitWidth(true);
    titleLabel_->setMinimumScaleFactor(11 / graphics::Font::labelFontSize());
    accountButton_->setAccessibilityLabel(withTitle);
}

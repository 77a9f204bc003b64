/*
 * Builds a settings row from a bold title and a switch that a button of the same frame covers,
 * leaving text, state and tap handling to whoever holds the cell.
 */
#include "app/account/SettingViewPushCell.h"

#include "platform/graphics/Font.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Switch.h"

SettingViewPushCell::SettingViewPushCell(ui::TableViewCellStyle style,
                                         const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {
    titleLabel_ = std::make_shared<ui::Label>(ui::Rect{15, 2, 200, 40});
    titleLabel_->setFont(graphics::Font::fontWithName("Arial-BoldMT", 15));
    pushSwitch_ = std::make_shared<ui::Switch>(ui::Rect{231, 6, 51, 31});
    pushSwitch_->setUserInteractionEnabled(false);
    pushButton_ = std::make_shared<ui::Button>(ui::Rect{231, 6, 51, 31});
    // Later subviews lie in front, so the button must stay last to cover the switch.
    for (const std::shared_ptr<ui::View>& v :
         std::initializer_list<std::shared_ptr<ui::View>>{titleLabel_, pushSwitch_, pushButton_})
        contentView()->addSubview(v);
}

/*
 * Builds a settings menu row in code: a dark bold title filling the row's height of 44, and the
 * disclosure arrow that tells the member a tap leads further.
 */
#include "app/account/SettingSNSViewCell.h"

#include "platform/graphics/Font.h"
#include "platform/ui/Label.h"

SettingSNSViewCell::SettingSNSViewCell(ui::TableViewCellStyle style,
                                       const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {
    titleLabel_ = std::make_shared<ui::Label>(ui::Rect{15, 0, 260, 44});
    titleLabel_->setFont(graphics::Font::boldSystemFont(15));
    titleLabel_->setTextColor(graphics::Color::rgb255(63, 63, 71));
    setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
    contentView()->addSubview(titleLabel_);
}

/*
 * Builds one choice row 44 high, with the title at the left and a check mark at the right whose
 * visibility is left to the table's controller.
 */
#include "app/account/SettingSNSNotificationViewCell.h"

#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

SettingSNSNotificationViewCell::SettingSNSNotificationViewCell(ui::TableViewCellStyle style,
                                                               const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {
    titleLabel_ = std::make_shared<ui::Label>(ui::Rect{15, 0, 230, 44});
    titleLabel_->setFont(graphics::Font::boldSystemFont(15));
    // Centred in the row: 11 above, 22 of image and 11 below make 44.
    checkImage_ = std::make_shared<ui::ImageView>(ui::Rect{262, 11, 22, 22});
    checkImage_->setImage(graphics::Image::named("setting_check.png"));
    checkImage_->setHidden(true);
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    contentView()->addSubview(titleLabel_);
    contentView()->addSubview(checkImage_);
}

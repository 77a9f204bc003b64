/*
 * Builds a row's fixed layout once, in the constructor: four subviews at hard-coded frames in the
 * content view, left without picture, text or switch state for whoever fills the row.
 */
#include "app/filters/NewFilterOrderViewCell.h"

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Switch.h"

NewFilterOrderViewCell::NewFilterOrderViewCell(ui::TableViewCellStyle style,
                                               const std::string& reuseIdentifier)
    : ui::MoveTableViewCell(style, reuseIdentifier) {
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    auto content = contentView();
    thumbnailImageView_ = std::make_shared<ui::ImageView>(ui::Rect(10, 6, 58, 58));
    thumbnailImageView_->setContentMode(ui::ContentMode::ScaleAspectFit);
    titleLabel_ = std::make_shared<ui::Label>(ui::Rect(80, 0, 150, kRowHeight));
    titleLabel_->setFont(graphics::Font::boldSystemFont(15));
    titleLabel_->setTextColor(graphics::Color::darkGray());
    titleLabel_->setAdjustsFontSizeToFitWidth(true);
    toggleSwitch_ = std::make_shared<ui::Switch>(ui::Rect(240, 19, 51, 31));
    // Spans x 64 to 76 and so overlaps the picture, which ends at 68; it is added last to be drawn
    // over that edge.
    markImageView_ = std::make_shared<ui::ImageView>(ui::Rect(64, 4, 12, 12));
    content->addSubview(thumbnailImageView_);
    content->addSubview(titleLabel_);
    content->addSubview(toggleSwitch_);
    content->addSubview(markImageView_);
}

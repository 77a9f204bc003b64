/*
 * Builds the whole row in the constructor: one label inside the content view, which the cell
 * itself holds only weakly.
 */
#include "app/social/LRVHashTagInputCell.h"

#include "platform/ui/Label.h"

LRVHashTagInputCell::LRVHashTagInputCell(ui::TableViewCellStyle style,
                                         const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {
    setFrame({0, 0, 320, 36});
    // 320 less 12 on either side gives 296.
    auto label = std::make_shared<ui::Label>(ui::Rect(12, 0, 296, 36));
    label->setFont(graphics::Font::systemFont(14));
    label->setTextColor(graphics::Color::rgb255(58, 58, 64));
    label->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);
    contentView()->addSubview(label);
    hashtagLabel_ = label;
}

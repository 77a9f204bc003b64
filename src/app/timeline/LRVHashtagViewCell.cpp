/*
 * Builds a fixed-size table row with a single label, which its user fills.
 */
#include "app/timeline/LRVHashtagViewCell.h"

#include "platform/ui/Label.h"

LRVHashtagViewCell::LRVHashtagViewCell(ui::TableViewCellStyle style,
                                       const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {
    setFrame({0, 0, 320, kHeight});
    // 14 + 292 = 306, which leaves a margin of 14 on the right of the 320 wide row too.
    auto label = std::make_shared<ui::Label>(ui::Rect(14, 0, 292, kHeight));
    label->setFont(graphics::Font::systemFont(15));
    label->setTextColor(graphics::Color::rgb255(58, 58, 64));
    contentView()->addSubview(label);
    hashtagLabel_ = label;
}

/*
 * Shows one centred, wrapping text in place of a list's rows; the constructor only lays out the
 * label, and awakeFromNib() gives it its text.
 */
#include "app/social/LRVProfileBlankCell.h"

#include "platform/foundation/Localization.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Label.h"

LRVProfileBlankCell::LRVProfileBlankCell(ui::TableViewCellStyle style,
                                         const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {
    setFrame({0, 0, 320, 120});
    // In the cell's width of 320, a label of 300 at x 10 leaves a margin of 10 on both sides.
    auto label = std::make_shared<ui::Label>(ui::Rect(10, 0, 300, 120));
    label->setFont(graphics::Font::systemFont(14));
    label->setTextColor(graphics::Color::white(0.6));
    label->setTextAlignment(ui::TextAlignment::Center);
    label->setNumberOfLines(0);
    label->setBackgroundColor(graphics::Color::clear());
    contentView()->addSubview(label);
    // Held weakly, since the content view keeps the label alive.
    blankLabel_ = label;
}

void LRVProfileBlankCell::awakeFromNib() {
    ui::TableViewCell::awakeFromNib();
    if (auto label = blankLabel())
        label->setText(foundation::localizedString("REWARD_LIMITED_TAB_BLANK_TITLE"));
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
}

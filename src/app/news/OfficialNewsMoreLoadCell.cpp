/*
 * Builds a transparent, unselectable row around one spinner, which the table's owner starts and
 * stops.
 */
#include "app/news/OfficialNewsMoreLoadCell.h"

#include "platform/ui/ActivityIndicatorView.h"

OfficialNewsMoreLoadCell::OfficialNewsMoreLoadCell(ui::TableViewCellStyle style,
                                                   const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    setBackgroundColor(graphics::Color::clear());
    setClipsToBounds(true);
    indicator_ = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::Gray);
    // Centred in a 320 by 44 row (150 + 10 = 160, 12 + 10 = 22); the flexible margins keep it so
    // at other widths.
    indicator_->setFrame({150, 12, 20, 20});
    indicator_->setAutoresizingMask(ui::ViewAutoresizingFlexibleLeftMargin |
                                    ui::ViewAutoresizingFlexibleRightMargin);
    contentView()->addSubview(indicator_);
}

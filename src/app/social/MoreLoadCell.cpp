/*
 * Builds a table row with a grey activity indicator and keeps it centred whenever the row is laid
 * out.
 */
#include "app/social/MoreLoadCell.h"

#include "platform/ui/ActivityIndicatorView.h"

MoreLoadCell::MoreLoadCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {
    setFrame({0, 0, 320, 44});
    auto indicator = std::make_shared<ui::ActivityIndicatorView>(ui::Rect(150, 12, 20, 20));
    indicator->setActivityIndicatorViewStyle(ui::ActivityIndicatorViewStyle::Gray);
    contentView()->addSubview(indicator);
    indicator_ = indicator;
}

// The constructor's frame is centred only at 320 by 44, at (160, 22). Recomputing from the content
// view's bounds after the base layout keeps it centred at other sizes.
void MoreLoadCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    const ui::Rect b = contentView()->bounds();
    if (auto indicator = this->indicator())
        indicator->setCenter({b.width() / 2, b.height() / 2});
}

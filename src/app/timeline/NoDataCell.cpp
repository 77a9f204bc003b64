/*
 * Builds an empty-state row and places its parts around the middle of the row each time it is laid
 * out. The constructor sets the fixed looks, while layoutSubviews works out every position from
 * the current bounds.
 */
#include "app/timeline/NoDataCell.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

NoDataCell::NoDataCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {
    auto icon = std::make_shared<ui::ImageView>(ui::Rect(0, 0, 60, 60));
    contentView()->addSubview(icon);
    iconImageView_ = icon;
    auto indicator = std::make_shared<ui::ActivityIndicatorView>(ui::Rect(0, 0, 20, 20));
    indicator->setActivityIndicatorViewStyle(ui::ActivityIndicatorViewStyle::Gray);
    // Once stopped, the indicator disappears by itself, so owners need not hide it to make room
    // for the text.
    indicator->setHidesWhenStopped(true);
    contentView()->addSubview(indicator);
    loadingIndicator_ = indicator;
    textLabel()->setTextAlignment(graphics::TextAlignment::Center);
    textLabel()->setTextColor(graphics::Color::rgb255(143, 143, 148));
    textLabel()->setFont(graphics::Font::systemFont(14));
    // Why a list shows nothing may take a few lines.
    textLabel()->setNumberOfLines(0);
    textLabel()->setLineBreakMode(ui::LineBreakMode::WordWrap);
}

void NoDataCell::awakeFromNib() {
    ui::TableViewCell::awakeFromNib();
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
}

void NoDataCell::layoutSubviews() {
    // The base layout goes first, so that the text frame set below is the one that remains.
    ui::TableViewCell::layoutSubviews();
    const ui::Rect b = contentView()->bounds();
    const ui::Point middle{b.width() / 2, b.height() / 2};
    if (auto icon = iconImageView())
        icon->setCenter({middle.x, middle.y - 40});
    if (auto indicator = loadingIndicator())
        indicator->setCenter(middle);
    const double width = b.width() - 20;
    // The height is rounded up to avoid cutting off the last line, and is at least 24. In a row
    // 200 high, a text measuring 33.4 gets 34 and starts at 100 - 17 = 83.
    const double height =
        std::max(24.0, std::ceil(textLabel()->sizeThatFits({width, b.height()}).height));
    textLabel()->setFrame({10, middle.y - height / 2, width, height});
}

/*
 * Lays out a checkbox row by hand and measures it for its table. The constructor builds the box,
 * mark and title once; setIsChecked and setOptionTitle then change only what they show, and taps
 * are not handled here. Layout and measuring share titleWidth, so both wrap the title at the same
 * width when the content view is as wide as the table.
 */
#include "app/points/LRVCheckboxInputCell.h"

#include <algorithm>

#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/TableView.h"

namespace {

constexpr double kBoxLeft = 15;
constexpr double kBoxSide = 24;
constexpr double kTitleLeft = 50;
constexpr double kTitleRight = 15;
constexpr double kTitleVertical = 10;

}  // namespace

LRVCheckboxInputCell::LRVCheckboxInputCell(ui::TableViewCellStyle style,
                                           const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {
    setBackgroundColor(std::nullopt);
    contentView()->setBackgroundColor(std::nullopt);
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    auto box = std::make_shared<ui::View>(ui::Rect{kBoxLeft, 0, kBoxSide, kBoxSide});
    box->setBackgroundColor(graphics::Color::white());
    box->layer().setBorderColor(graphics::Color::rgb255(190, 190, 190));
    box->layer().setBorderWidth(1);
    box->layer().setCornerRadius(3);
    auto mark = std::make_shared<ui::ImageView>(graphics::Image::named("s_icon_check"));
    // Inset by 1 on each side to stay within the box's border, so 22 by 22.
    mark->setFrame({1, 1, kBoxSide - 2, kBoxSide - 2});
    mark->setHidden(true);
    box->addSubview(mark);
    auto title = std::make_shared<ui::Label>();
    title->setFont(graphics::Font::systemFont(14));
    // Zero means no line limit: a long title wraps and its fitted height grows.
    title->setNumberOfLines(0);
    title->setBackgroundColor(std::nullopt);
    contentView()->addSubview(box);
    contentView()->addSubview(title);
    checkBoxView_ = box;
    checkMarkView_ = mark;
    titleLabel_ = title;
}

void LRVCheckboxInputCell::setIsChecked(bool checked) {
    checked_ = checked;
    checkMarkView()->setHidden(!checked);
}

void LRVCheckboxInputCell::setOptionTitle(const std::optional<std::string>& title) {
    titleLabel()->setText(title);
    setAccessibilityLabel(title);
}

double LRVCheckboxInputCell::titleWidth(double cellWidth) const {
    return std::max(0.0, cellWidth - kTitleLeft - kTitleRight);
}

void LRVCheckboxInputCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    const ui::Rect b = contentView()->bounds();
    // Centred in the row: at a height of 44 the box starts 10 down.
    checkBoxView()->setFrame({kBoxLeft, b.y() + (b.height() - kBoxSide) / 2, kBoxSide, kBoxSide});
    titleLabel()->setFrame({kTitleLeft, b.y() + kTitleVertical, titleWidth(b.width()),
                            std::max(0.0, b.height() - 2 * kTitleVertical)});
}

double LRVCheckboxInputCell::heightForTableView(ui::TableView& tableView) {
    // Uses the table's width, since a cell that is only measured may not have been laid out. At
    // 320 the title gets 320 - 50 - 15 = 255; if it fits in 34, the row needs 34 + 20 + 1 = 55,
    // which wins over a row height of 44.
    const double width = titleWidth(tableView.bounds().width());
    const double fitted = titleLabel()->sizeThatFits({width, 1e9}).height + 2 * kTitleVertical;
    return std::max(fitted + 1, tableView.rowHeight());
}

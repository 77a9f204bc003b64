/*
 * Lays out the title row of a notice once, with fixed frames, and refills it for each notice.
 * setCell writes all four subviews, so a reused cell keeps nothing of the notice it showed before.
 * It also puts the arrow back to the spread image, so for an open notice setBtnImageSpread has to
 * be called after setCell, not before.
 */
#include "app/news/InfoTitleCell.h"

#include "app/news/NoticeTime.h"

#include "platform/foundation/Json.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace json = foundation::json;

InfoTitleCell::InfoTitleCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    badgeImage_ = std::make_shared<ui::ImageView>(ui::Rect{10, 14, 30, 14});
    infoTime_ = std::make_shared<ui::Label>(ui::Rect{46, 12, 200, 18});
    infoTime_->setFont(graphics::Font::systemFont(12));
    infoTime_->setTextColor(graphics::Color::rgb255(150, 150, 156));
    infoTitle_ = std::make_shared<ui::Label>(ui::Rect{10, 32, 260, 40});
    infoTitle_->setFont(graphics::Font::boldSystemFont(14));
    infoTitle_->setNumberOfLines(2);
    infoTitle_->setTextColor(graphics::Color::rgb255(63, 63, 71));
    detailBtn_ = std::make_shared<ui::ImageView>(ui::Rect{284, 31, 20, 20});
    detailBtn_->setImage(graphics::Image::named("btn_cell_spread.png"));
    for (const std::shared_ptr<ui::View>& v : std::initializer_list<std::shared_ptr<ui::View>>{
             badgeImage_, infoTime_, infoTitle_, detailBtn_})
        contentView()->addSubview(v);
}

std::string InfoTitleCell::displayTime(const std::string& timestamp) {
    auto date = NoticeTime::dateFromString(timestamp);
    return date ? NoticeTime::displayText(*date) : std::string();
}

// A missing title or timestamp becomes an empty text instead of leaving the old one.
void InfoTitleCell::setCell(const Json& notice, bool isShowBadge) {
    infoTitle_->setText(json::stringFromValue(json::get(notice, "title")).value_or(""));
    infoTime_->setText(
        displayTime(json::stringFromValue(json::get(notice, "timestamp")).value_or("")));
    // The empty image clears a mark left over from the row's last notice.
    badgeImage_->setImage(isShowBadge ? graphics::Image::named("filter_new_icon")
                                      : graphics::Image());
    detailBtn_->setImage(graphics::Image::named("btn_cell_spread.png"));
    setAccessibilityLabel(infoTitle_->text());
}

// Swaps in the contract arrow; the next setCell undoes it.
void InfoTitleCell::setBtnImageSpread() {
    detailBtn_->setImage(graphics::Image::named("btn_cell_contract.png"));
}

/*
 * Lays out a notice's title row once and refills it for each notice it is reused for.
 * `setTitleCell` sets the texts and the new mark, `setOpened` the arrow and the separator; neither
 * touches what the other sets, so a reused cell needs both calls.
 */
#include "app/news/OfficialNewsTitleCell.h"

#include "app/news/NoticeTime.h"
#include "app/news/OfficialNew.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

OfficialNewsTitleCell::OfficialNewsTitleCell(ui::TableViewCellStyle style,
                                             const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    setBackgroundColor(graphics::Color::clear());
    neoImage_ = std::make_shared<ui::ImageView>(ui::Rect{12, 12, 30, 14});
    neoImage_->setImage(graphics::Image::named("filter_new_icon"));
    dateLabel_ = std::make_shared<ui::Label>(ui::Rect{48, 10, 200, 18});
    dateLabel_->setFont(graphics::Font::systemFont(12));
    dateLabel_->setTextColor(graphics::Color::rgb255(178, 178, 178));
    // Two lines at most, ending at x = 12 + 260 = 272, clear of the arrow that starts at 284.
    titleLabel_ = std::make_shared<ui::Label>(ui::Rect{12, 30, 260, 40});
    titleLabel_->setFont(graphics::Font::boldSystemFont(15));
    titleLabel_->setNumberOfLines(2);
    titleLabel_->setTextColor(graphics::Color::rgb255(70, 70, 76));
    openImage_ = std::make_shared<ui::ImageView>(ui::Rect{284, 29, 20, 20});
    // The last point of a 78 high row: 77 + 1.
    sepaView_ = std::make_shared<ui::View>(ui::Rect{0, 77, 320, 1});
    sepaView_->setBackgroundColor(graphics::Color::rgb255(226, 226, 230));
    sepaView_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);
    for (const std::shared_ptr<ui::View>& v : std::initializer_list<std::shared_ptr<ui::View>>{
             neoImage_, dateLabel_, titleLabel_, openImage_, sepaView_})
        contentView()->addSubview(v);
    // Gives the arrow its first image, which nothing above sets.
    setOpened(false);
}

void OfficialNewsTitleCell::setTitleCell(const OfficialNew& notice) {
    // A missing title or time is written as an empty text, or a reused cell would keep the last
    // notice's.
    titleLabel_->setText(notice.title().value_or(""));
    dateLabel_->setText(notice.timestamp() ? NoticeTime::displayText(*notice.timestamp())
                                           : std::string());
    neoImage_->setHidden(notice.readed());
    setAccessibilityLabel(titleLabel_->text());
}

void OfficialNewsTitleCell::setOpened(bool opened) {
    opened_ = opened;
    openImage_->setImage(
        graphics::Image::named(opened ? "c_menu_icon_close.png" : "c_menu_icon_open.png"));
    // Hidden while open, so this line does not part the title from its content below.
    sepaView_->setHidden(opened);
}

/*
 * Builds the fixed layout of a 44-point menu row once, in the constructor: every part goes into
 * the content view, which keeps it alive, while the cell holds only weak pointers. Texts and
 * pictures are set later through the accessors.
 */
#include "app/friends/SettingFriendViewCell.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

SettingFriendViewCell::SettingFriendViewCell(ui::TableViewCellStyle style,
                                             const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {
    setFrame({0, 0, 320, 44});
    setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
    auto content = contentView();
    auto icon = std::make_shared<ui::ImageView>(ui::Rect(10, 7, 30, 30));
    content->addSubview(icon);
    iconView_ = icon;
    auto title = std::make_shared<ui::Label>(ui::Rect(50, 12, 180, 20));
    title->setFont(graphics::Font::boldSystemFont(15));
    title->setTextColor(graphics::Color::rgb255(58, 58, 64));
    content->addSubview(title);
    titleLabel_ = title;
    auto tagIcon = std::make_shared<ui::ImageView>(ui::Rect(232, 14, 16, 16));
    content->addSubview(tagIcon);
    iconTagView_ = tagIcon;
    auto tag = std::make_shared<ui::Label>(ui::Rect(250, 12, 40, 20));
    tag->setFont(graphics::Font::systemFont(11));
    content->addSubview(tag);
    tagLabel_ = tag;
    // Overlaps the icon's upper right corner (x 30 to 42 against 10 to 40) and is added last to
    // draw on top.
    auto present = std::make_shared<ui::ImageView>(ui::Rect(30, 4, 12, 12));
    content->addSubview(present);
    presentView_ = present;
}

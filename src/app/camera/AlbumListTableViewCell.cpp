/*
 * Builds an album row once, in its constructor, with a cover at the left and two labels beside it
 * at fixed positions, leaving their content to be filled in through the accessors.
 */
#include "app/camera/AlbumListTableViewCell.h"

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

AlbumListTableViewCell::AlbumListTableViewCell(ui::TableViewCellStyle style,
                                               const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {
    setFrame(ui::Rect(0, 0, 320, kHeight));
    // The roll is dark; so are its rows.
    setBackgroundColor(graphics::Color::rgb255(20, 20, 24));
    auto content = contentView();
    content->setBackgroundColor(std::nullopt);
    auto thumb = std::make_shared<ui::ImageView>(ui::Rect(8, 7, 80, 80));
    // Filling the square keeps the cover's proportions but lets it overflow, so clipping has to go
    // with it.
    thumb->setContentMode(ui::ContentMode::ScaleAspectFill);
    thumb->setClipsToBounds(true);
    content->addSubview(thumb);
    auto title = std::make_shared<ui::Label>(ui::Rect(100, 22, 200, 24));
    title->setFont(graphics::Font::boldSystemFont(16));
    title->setTextColor(graphics::Color::white());
    content->addSubview(title);
    auto count = std::make_shared<ui::Label>(ui::Rect(100, 50, 200, 20));
    count->setFont(graphics::Font::systemFont(13));
    count->setTextColor(graphics::Color::rgb255(160, 160, 166));
    content->addSubview(count);
    // The view tree owns the subviews; these members are weak, so an accessor returns null once
    // its view is gone.
    thumbImageView_ = thumb;
    titleLabel_ = title;
    countLabel_ = count;
}

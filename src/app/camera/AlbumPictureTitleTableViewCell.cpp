#include "app/camera/AlbumPictureTitleTableViewCell.h"

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

AlbumPictureTitleTableViewCell::AlbumPictureTitleTableViewCell(ui::TableViewCellStyle style,
                                                               const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {
    setFrame(ui::Rect(0, 0, 320, kHeight));
    auto content = contentView();
    auto button = std::make_shared<ui::Button>(ui::Rect(8, 7, 84, 30));
    button->setBackgroundImage(
        graphics::Image::named("c_roll_btn_base").resizableImage({5, 5, 5, 5}),
        ui::ControlStateNormal);
    button->setTitleColor(graphics::Color::white(), ui::ControlStateNormal);
    button->titleLabel()->setFont(graphics::Font::boldSystemFont(13));
    content->addSubview(button);
    auto title = std::make_shared<ui::Label>(ui::Rect(104, 10, 208, 24));
    title->setFont(graphics::Font::boldSystemFont(15));
    title->setTextColor(graphics::Color::white());
    content->addSubview(title);
    albumBtn_ = button;
    titleLabel_ = title;
}

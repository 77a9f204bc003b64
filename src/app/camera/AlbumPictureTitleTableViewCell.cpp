/*
 * Builds a title row once, in its constructor, with a button at the left and a label beside it;
 * the button's text and action and the label's text are set through the accessors.
 */
#include "app/camera/AlbumPictureTitleTableViewCell.h"

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

AlbumPictureTitleTableViewCell::AlbumPictureTitleTableViewCell(ui::TableViewCellStyle style,
                                                               const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {
    setFrame(ui::Rect(0, 0, 320, kHeight));
    // The roll is dark; so are its rows.
    setBackgroundColor(graphics::Color::rgb255(20, 20, 24));
    auto content = contentView();
    content->setBackgroundColor(std::nullopt);
    auto button = std::make_shared<ui::Button>(ui::Rect(8, 7, 84, 30));
    // The 5-point edges keep their size and only the middle stretches, so the corners stay
    // undistorted at 84 by 30.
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
    // Weak, because the content view already owns both views.
    albumBtn_ = button;
    titleLabel_ = title;
}

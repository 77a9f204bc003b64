/*
 * Builds a table row of three equal tiles in code and hands their parts out by slot number. The
 * constructor creates and stores the views, then setup applies touch and corner settings to them;
 * pictures, texts and actions are left to the code that fills the cell.
 */
#include "app/account/SettingTileViewCell.h"

#include "platform/graphics/Font.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

SettingTileViewCell::SettingTileViewCell(ui::TableViewCellStyle style,
                                         const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {
    // Taps belong to the tile buttons, so the row itself shows no selection.
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    for (int slot = 0; slot < kSlots; ++slot) {
        // Slots start at 1, 107 and 213; the last ends at 319, inside a 320-point row.
        auto container = std::make_shared<ui::View>(ui::Rect{slot * 106.0 + 1, 0, 106, 92});
        auto back = std::make_shared<ui::ImageView>(ui::Rect{0, 0, 106, 92});
        auto icon = std::make_shared<ui::ImageView>(ui::Rect{31.5, 15, 43, 42});
        auto title = std::make_shared<ui::Label>(ui::Rect{4, 64, 98, 18});
        title->setFont(graphics::Font::boldSystemFont(11));
        title->setTextAlignment(graphics::TextAlignment::Center);
        title->setTextColor(graphics::Color::rgb255(63, 63, 71));
        auto button = std::make_shared<ui::Button>(ui::Rect{0, 0, 106, 92});
        container->addSubview(back);
        container->addSubview(icon);
        container->addSubview(title);
        // Added last and as large as the tile, so it lies over picture and title and receives the
        // touch.
        container->addSubview(button);
        contentView()->addSubview(container);
        views_[slot] = container;
        backs_[slot] = back;
        icons_[slot] = icon;
        titles_[slot] = title;
        buttons_[slot] = button;
    }
    // Has to follow the loop, because setup dereferences the stored buttons and icons.
    setup();
}

void SettingTileViewCell::setup() {
    for (int slot = 0; slot < kSlots; ++slot) {
        // Keeps two tiles from being pressed at the same time.
        buttons_[slot]->setExclusiveTouch(true);
        icons_[slot]->setClipsToBounds(true);
        icons_[slot]->layer().setCornerRadius(8);
    }
}

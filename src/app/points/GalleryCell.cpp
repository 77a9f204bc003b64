/*
 * Lays out a row of picture tiles, each a button with a mark and a caption over it. The three
 * parts of a tile share one index across buttons_, marks_ and labels_.
 */
#include "app/points/GalleryCell.h"

#include "platform/graphics/Font.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

GalleryCell::GalleryCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {
    setFrame({0, 0, 320, 145});
    contentView()->setFrame({0, 0, 320, 145});
    for (int k = 0; k < kSlots; ++k) {
        // Tiles are 90 wide with gaps of 10, so they start at 15, 115, 215 and so on.
        const double x = 15 + 100 * k;
        auto button = std::make_shared<ui::Button>(ui::Rect{x, 10, 90, 135});
        button->setExclusiveTouch(true);
        // The mark ends at the tile's right edge (45 + 60 = 15 + 90) and rises 3 points above its
        // top.
        auto mark = std::make_shared<ui::ImageView>(ui::Rect{45 + 100.0 * k, 7, 60, 60});
        mark->setUserInteractionEnabled(false);
        auto caption = std::make_shared<ui::Label>(ui::Rect{x, 130, 90, 15});
        caption->setTextColor(graphics::Color::white());
        caption->setBackgroundColor(graphics::Color(0, 0, 0, 0.6));
        caption->setFont(graphics::Font::fontWithName("HelveticaNeue-Bold", 12));
        caption->setTextAlignment(ui::TextAlignment::Center);
        caption->setAdjustsFontSizeToFitWidth(true);
        caption->setMinimumScaleFactor(0);
        caption->setHidden(true);
        // The caption covers the button's bottom 15 points, so touches have to pass through it.
        caption->setUserInteractionEnabled(false);
        contentView()->addSubview(button);
        contentView()->addSubview(mark);
        contentView()->addSubview(caption);
        buttons_[k] = button;
        marks_[k] = mark;
        labels_[k] = caption;
    }
}

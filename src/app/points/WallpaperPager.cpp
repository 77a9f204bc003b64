#include "app/points/WallpaperPager.h"

#include <numbers>

#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

WallpaperPager WallpaperPager::addTo(ui::View& root) {
    WallpaperPager pager;
    pager.holder = std::make_shared<ui::View>(ui::Rect{0, 74, kPageSide, kPageSide});
    pager.table = std::make_shared<ui::TableView>();
    pager.table->setFrame({0, 0, kPageSide, kPageSide});
    pager.table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    pager.table->setShowsVerticalScrollIndicator(false);
    pager.table->setBackgroundColor(graphics::Color(240 / 255.0, 240 / 255.0, 240 / 255.0));
    pager.holder->addSubview(pager.table);
    pager.saveButton = std::make_shared<ui::Button>(ui::Rect{60, 410, 200, 44});
    pager.saveButton->setBackgroundImage(graphics::Image::named("btn_save_wallpaper.png"),
                                         ui::ControlStateNormal);
    pager.saveButton->setTitleColor(graphics::Color::white(), ui::ControlStateNormal);
    pager.saveButton->titleLabel()->setFont(graphics::Font::boldSystemFont(16));
    root.addSubview(pager.holder);
    root.addSubview(pager.saveButton);
    return pager;
}

void WallpaperPager::turn(ui::View& holder) {
    ui::Rect frame = holder.frame();
    holder.setTransform(ui::AffineTransform::makeRotation(std::numbers::pi / 2));
    holder.setFrame(frame);
}

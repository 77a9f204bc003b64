#include "app/points/GalleryDetailCell.h"

#include "platform/ui/ImageView.h"

GalleryDetailCell::GalleryDetailCell(ui::TableViewCellStyle style,
                                     const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {
    setFrame({0, 0, 320, 320});
    contentView()->setFrame({0, 0, 320, 320});
    detailImageView_ = std::make_shared<ui::ImageView>(ui::Rect{40, 0, 240, 320});
    detailImageView_->setContentMode(ui::ContentMode::ScaleAspectFit);
    contentView()->addSubview(detailImageView_);
}

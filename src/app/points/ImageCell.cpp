/*
 * Builds a row whose two picture views have the same square frame, so that either can fill the
 * row.
 */
#include "app/points/ImageCell.h"

#include "platform/ui/GPUImageView.h"
#include "platform/ui/ImageView.h"

ImageCell::ImageCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {
    const ui::Rect square{0, 0, kSide, kSide};
    setFrame(square);
    contentView()->setFrame(square);
    gpuImageView_ = std::make_shared<ui::GPUImageView>(square);
    thumbnailView_ = std::make_shared<ui::ImageView>(square);
    // The order matters: the view added last lies in front, so the thumbnail covers the GPU view.
    contentView()->addSubview(gpuImageView_);
    contentView()->addSubview(thumbnailView_);
}

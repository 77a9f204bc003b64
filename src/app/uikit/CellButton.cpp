/*
 * Keeps one photo image view filling the button, whether the button is made in code or loaded from
 * a nib.
 */
#include "app/uikit/CellButton.h"

#include "platform/ui/ImageView.h"

CellButton::CellButton(const graphics::Rect& frame) : ui::Button(frame) {
    addPhotoImageView();
}

void CellButton::awakeFromNib() {
    ui::Button::awakeFromNib();
    addPhotoImageView();
}

void CellButton::addPhotoImageView() {
    // Both the constructor and awakeFromNib() may come here, so the earlier view goes first.
    if (photoImageView_)
        photoImageView_->removeFromSuperview();
    graphics::Size size = frame().size;
    photoImageView_ =
        std::make_shared<ui::ImageView>(graphics::Rect(0, 0, size.width, size.height));
    addSubview(photoImageView_);
}

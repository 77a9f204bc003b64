/*
 * Builds image views from given or named pictures, with every variant ending in
 * imageViewWithImage, and masks the picture of an existing view.
 */
#include "app/uikit/UIImageView+Helper.h"

#include "app/uikit/UIImage+Helper.h"
#include "platform/ui/ImageView.h"

namespace Helper {

std::shared_ptr<ui::ImageView> imageViewWithImage(const graphics::Image& image) {
    // The picture's own scale is ignored: 100 × 60 pixels always give a 50 × 30 frame.
    auto view = std::make_shared<ui::ImageView>(
        graphics::Rect(0, 0, image.width() / 2.0, image.height() / 2.0));
    view->setImage(image);
    return view;
}

std::shared_ptr<ui::ImageView> imageViewWithFileName(const std::string& fileName) {
    return imageViewWithImage(imageLocalizedNamed(fileName));
}

std::shared_ptr<ui::ImageView> imageViewWithFileName(const std::string& fileName,
                                                     const graphics::Color& withColor) {
    return imageViewWithImage(imageLocalizedNamed(fileName, withColor));
}

// An empty mask leaves the picture as it was, because maskImage then returns it unchanged.
void maskImageViewWithMask(ui::ImageView& imageView, const graphics::Image& mask) {
    imageView.setImage(maskImage(imageView.image(), mask));
}

}  // namespace Helper

#pragma once

#include <memory>
#include <string>

#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"

namespace ui {
class ImageView;
}

namespace Helper {

// An image view showing the picture at half its pixel size (double-resolution art).
std::shared_ptr<ui::ImageView> imageViewWithImage(const graphics::Image& image);
std::shared_ptr<ui::ImageView> imageViewWithFileName(const std::string& fileName);
std::shared_ptr<ui::ImageView> imageViewWithFileName(const std::string& fileName,
                                                     const graphics::Color& withColor);
// The view's picture cut out by the mask.
void maskImageViewWithMask(ui::ImageView& imageView, const graphics::Image& mask);

}  // namespace Helper

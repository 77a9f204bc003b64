/*
 * Cuts pictures to the shape of a mask picture and puts such icons on buttons. loadIconIntoButton
 * shows a placeholder, then starts a load whose completion sends the image through
 * fittedToMaskNamed, which stretches it to the mask's pixel size and hands it to maskWithImage.
 */
#include "app/uikit/UIImage+ImageMask.h"

#include "platform/net/WebImageManager.h"
#include "platform/ui/Button.h"

namespace ImageMask {

graphics::Image maskWithImage(const graphics::Image& image, const graphics::Image& mask) {
    if (image.empty() || mask.empty())
        return image;
    return image.masked(graphics::Image::imageMask(mask));
}

graphics::Image fittedToMaskNamed(const graphics::Image& image, const std::string& maskName) {
    const auto mask = graphics::Image::named(maskName);
    if (mask.empty())
        return image;
    auto fitted = image.resized(mask.width(), mask.height());
    // With the mask's scale as well as its pixels, the icon gets the mask's size in points.
    fitted.setScale(mask.scale());
    return maskWithImage(fitted, mask);
}

graphics::Image defaultUserIcon(const std::string& maskName) {
    return fittedToMaskNamed(graphics::Image::named("info_img_account_photo.png"), maskName);
}

void loadIconIntoButton(const std::shared_ptr<ui::Button>& button,
                        const std::optional<std::string>& url, const std::string& maskName,
                        const graphics::Image& placeholder) {
    auto& loader = net::WebImageManager::sharedManager();
    const net::WebImageTarget target{button.get(), 0};
    // Set before the load starts, so that the placeholder cannot overwrite an icon delivered
    // during the loadImage call.
    button->setImage(placeholder, ui::ControlStateNormal);
    if (!url || url->empty()) {
        loader.cancelCurrentImageLoad(target);
        return;
    }
    button->setClipsToBounds(true);
    // A pending load must not keep the button alive; if it is gone by then, the image is dropped.
    std::weak_ptr<ui::Button> weak = button;
    loader.loadImage(
        target, *url, net::WebImageNoOptions, nullptr,
        [weak, maskName](const net::ImagePtr& image, const std::optional<foundation::Error>&,
                         net::WebImageCacheType, const std::string&) {
            auto shown = weak.lock();
            if (shown && image)
                shown->setImage(fittedToMaskNamed(*image, maskName), ui::ControlStateNormal);
        });
}

}  // namespace ImageMask

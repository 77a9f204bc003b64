#include "app/camera/NewMainViewController.h"

#include "platform/graphics/Color.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Storyboard.h"

void NewMainViewController::registerStoryboard() {
    if (ui::Storyboard::hasScene(kStoryboardName, kIdentifier))
        return;
    ui::Storyboard::registerScene(kStoryboardName, kIdentifier,
                                  [] { return std::make_shared<NewMainViewController>(); });
}

std::shared_ptr<NewMainViewController> NewMainViewController::instantiateFromStoryboard() {
    registerStoryboard();
    auto storyboard = ui::Storyboard::storyboardWithName(kStoryboardName);
    return storyboard ? std::dynamic_pointer_cast<NewMainViewController>(
                            storyboard->instantiateViewControllerWithIdentifier(kIdentifier))
                      : nullptr;
}

void NewMainViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    auto root = view();
    root->setBackgroundColor(graphics::Color::black());
    // The photo area: 320 × 320 points under the bar.
    imageView_ = std::make_shared<ui::ImageView>(ui::Rect(0, 44, 320, 320));
    imageView_->setContentMode(ui::ContentMode::ScaleAspectFit);
    imageView_->setImage(originalImage_);
    root->addSubview(imageView_);
}

void NewMainViewController::setOriginalImage(const graphics::Image& image) {
    originalImage_ = image;
    if (imageView_)
        imageView_->setImage(image);
}

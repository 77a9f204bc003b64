#include "app/share/LRVShareViewController.h"

#include "platform/graphics/Color.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Storyboard.h"

void LRVShareViewController::registerStoryboard() {
    if (ui::Storyboard::hasScene(kStoryboardName, kIdentifier))
        return;
    ui::Storyboard::registerScene(kStoryboardName, kIdentifier,
                                  [] { return std::make_shared<LRVShareViewController>(); });
}

std::shared_ptr<LRVShareViewController> LRVShareViewController::selectedShareViewController() {
    registerStoryboard();
    auto storyboard = ui::Storyboard::storyboardWithName(kStoryboardName);
    return storyboard ? std::dynamic_pointer_cast<LRVShareViewController>(
                            storyboard->instantiateViewControllerWithIdentifier(kIdentifier))
                      : nullptr;
}

void LRVShareViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    view()->setBackgroundColor(graphics::Color::white());
    imageView_ = std::make_shared<ui::ImageView>(ui::Rect(0, 64, 320, 320));
    imageView_->setContentMode(ui::ContentMode::ScaleAspectFit);
    imageView_->setImage(editImage_);
    view()->addSubview(imageView_);
}

void LRVShareViewController::setEditImage(const graphics::Image& image) {
    editImage_ = image;
    if (imageView_)
        imageView_->setImage(image);
}

#include "app/profile/LRVProfileViewController.h"

#include "platform/ui/Storyboard.h"

void LRVProfileViewController::registerScene() {
    if (ui::Storyboard::hasScene(kStoryboardName, kStoryboardIdentifier))
        return;
    ui::Storyboard::registerScene(kStoryboardName, kStoryboardIdentifier,
                                  [] { return std::make_shared<LRVProfileViewController>(); });
}

std::shared_ptr<LRVProfileViewController> LRVProfileViewController::defaultViewController() {
    registerScene();
    auto storyboard = ui::Storyboard::storyboardWithName(kStoryboardName);
    if (!storyboard)
        return nullptr;
    return std::dynamic_pointer_cast<LRVProfileViewController>(
        storyboard->instantiateViewControllerWithIdentifier(kStoryboardIdentifier));
}

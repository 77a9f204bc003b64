#include "app/profile/UsersViewController.h"

#include "platform/ui/Storyboard.h"

void UsersViewController::registerScene() {
    if (ui::Storyboard::hasScene(kStoryboardName, kStoryboardIdentifier))
        return;
    ui::Storyboard::registerScene(kStoryboardName, kStoryboardIdentifier,
                                  [] { return std::make_shared<UsersViewController>(); });
}

#include "app/timeline/PostViewController.h"

#include "platform/ui/Storyboard.h"

void PostViewController::registerScene() {
    if (ui::Storyboard::hasScene(kStoryboardName, kStoryboardIdentifier))
        return;
    ui::Storyboard::registerScene(kStoryboardName, kStoryboardIdentifier,
                                  [] { return std::make_shared<PostViewController>(); });
}

#include "app/camera/LRVCameraNavigationController.h"

#include "app/shell/LRVRootScenesManager.h"
#include "platform/ui/Storyboard.h"

void LRVCameraNavigationController::registerStoryboard() {
    if (ui::Storyboard::hasScene(kStoryboardName, kStoryboardIdentifier))
        return;
    ui::Storyboard::registerScene(kStoryboardName, kStoryboardIdentifier,
                                  [] { return std::make_shared<LRVCameraNavigationController>(); });
}

void LRVCameraNavigationController::closeWithTabIndex(unsigned long tabIndex) {
    LRVRootScenesManager::switchSceneWithSceneType(LRVRootScenesManager::LRVRootSceneTypeMainTabBar,
                                                   static_cast<unsigned>(tabIndex), true, nullptr);
}

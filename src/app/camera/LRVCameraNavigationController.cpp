#include "app/camera/LRVCameraNavigationController.h"

#include "app/camera/NewCameraViewController.h"
#include "app/shell/LRVRootScenesManager.h"
#include "platform/ui/Storyboard.h"

void LRVCameraNavigationController::registerStoryboard() {
    if (ui::Storyboard::hasScene(kStoryboardName, kIdentifier))
        return;
    ui::Storyboard::registerScene(kStoryboardName, kIdentifier, [] {
        return std::make_shared<LRVCameraNavigationController>(
            std::make_shared<NewCameraViewController>());
    });
    ui::Storyboard::registerInitialScene(kStoryboardName, kIdentifier);
}

void LRVCameraNavigationController::closeWithTabIndex(unsigned tabIndex) {
    LRVRootScenesManager::switchSceneWithSceneType(LRVRootScenesManager::LRVRootSceneTypeMainTabBar,
                                                   tabIndex, true, nullptr);
}

void LRVCameraNavigationController::close() {
    closeWithTabIndex(0);
}

#include "app/camera/LRVCameraNavigationController.h"

#include "app/camera/NewCameraViewController.h"
#include "app/uikit/RootSceneNavigation.h"
#include "platform/ui/Storyboard.h"

void LRVCameraNavigationController::registerStoryboard() {
    if (ui::Storyboard::hasScene(kStoryboardName, kStoryboardIdentifier))
        return;
    ui::Storyboard::registerScene(kStoryboardName, kStoryboardIdentifier, [] {
        return std::make_shared<LRVCameraNavigationController>(
            std::make_shared<NewCameraViewController>());
    });
    ui::Storyboard::registerInitialScene(kStoryboardName, kStoryboardIdentifier);
}

void LRVCameraNavigationController::closeWithTabIndex(unsigned long tabIndex) {
    RootSceneNavigation::switchSceneWithSceneType(RootSceneNavigation::LRVRootSceneTypeMainTabBar,
                                                  static_cast<unsigned>(tabIndex), true, nullptr);
}

void LRVCameraNavigationController::close() {
    closeWithTabIndex(0);
}

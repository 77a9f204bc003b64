#include "app/camera/LRVCameraNavigationController.h"

#include "app/uikit/RootSceneNavigation.h"

void LRVCameraNavigationController::closeWithTabIndex(unsigned long tabIndex) {
    RootSceneNavigation::switchSceneWithSceneType(RootSceneNavigation::LRVRootSceneTypeMainTabBar,
                                                  static_cast<unsigned>(tabIndex), true, nullptr);
}

void LRVCameraNavigationController::close() {
    closeWithTabIndex(0);
}

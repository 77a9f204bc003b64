/*
 * Decides the first scene as soon as its view loads and has the scenes manager replace the
 * window's root without animation.
 */
#include "app/shell/LRVRootViewController.h"

#include "app/service/ABTestManager.h"
#include "app/shell/LRVRootScenesManager.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/NavigationController.h"

void LRVRootViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setHidesBottomBarWhenPushed(true);
    ABTestManager::startABTestWithCompletion([] {});
    auto& defaults = foundation::UserDefaults::standard();
    // Gives only the fallback for a key with no stored value, so a saved choice still wins; it
    // must come before the read below.
    defaults.registerDefaults(Json{{kFirstScreenCameraKey, false}});
    auto scene = defaults.boolForKey(kFirstScreenCameraKey)
                     ? LRVRootScenesManager::LRVRootSceneTypeCamera
                     : LRVRootScenesManager::LRVRootSceneTypeMainTabBar;
    LRVRootScenesManager::switchSceneWithSceneType(scene, 0, false, nullptr);
}

void LRVRootViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(true, false);
}

#include "app/shell/LRVRootScenesManager.h"

#include "platform/foundation/Shared.h"

LRVRootScenesManager& LRVRootScenesManager::sharedManager() {
    return foundation::Shared<LRVRootScenesManager>::instance();
}

void LRVRootScenesManager::switchSceneWithSceneType(SceneType sceneType, unsigned tabIndex,
                                                    bool animated, Completion completion) {
    sharedManager().switchScene(sceneType, tabIndex, animated, std::move(completion));
}

void LRVRootScenesManager::switchLRVRootSceneTypeAccountRecoveryScene() {
    switchSceneWithSceneType(LRVRootSceneTypeAccountRecovery, 0, false, nullptr);
}

void LRVRootScenesManager::switchScene(SceneType sceneType, unsigned tabIndex, bool animated,
                                       Completion completion) {
    // The scenes' view controllers arrive with the shell; until then the switch records
    // the scene that is shown.
    currentSceneType_ = sceneType;
    currentTabIndex_ = tabIndex;
    ++switchCount_;
    if (completion)
        completion(sceneType);
}

#pragma once

#include <functional>

// The window's root scenes. Every subsystem changes the root through this class.
class LRVRootScenesManager {
  public:
    enum SceneType : unsigned {
        LRVRootSceneTypeRoot = 0,
        LRVRootSceneTypeCamera = 1,
        LRVRootSceneTypeMainTabBar = 2,
        LRVRootSceneTypeAccountRecovery = 3,
    };
    using Completion = std::function<void(SceneType)>;

    static LRVRootScenesManager& sharedManager();

    // Switches the window's root to the scene (class form: forwards to the shared one).
    static void switchSceneWithSceneType(SceneType sceneType, unsigned tabIndex, bool animated,
                                         Completion completion);
    // Scene 3, tab 0, not animated, no completion.
    static void switchLRVRootSceneTypeAccountRecoveryScene();

    // The scene last switched to, and how many switches were made.
    SceneType currentSceneType() const { return currentSceneType_; }
    unsigned switchCount() const { return switchCount_; }

  private:
    void switchScene(SceneType sceneType, unsigned tabIndex, bool animated, Completion completion);

    SceneType currentSceneType_ = LRVRootSceneTypeRoot;
    unsigned currentTabIndex_ = 0;
    unsigned switchCount_ = 0;
};

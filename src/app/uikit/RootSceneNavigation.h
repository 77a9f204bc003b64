#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>

// How the screens under the shell change the window's root scene: back to the tab bar on
// one of its tabs, over to the camera, or to a shop user's profile on the tab bar. The
// shell's root-scene manager implements it and installs itself at start-up; a call made
// while none is installed does nothing but say so on the error stream. Main thread only.
class RootSceneNavigation {
  public:
    enum SceneType : long {
        LRVRootSceneTypeNone = -1,
        LRVRootSceneTypeRoot = 0,
        LRVRootSceneTypeCamera = 1,
        LRVRootSceneTypeMainTabBar = 2,
        LRVRootSceneTypeAccountRecovery = 3,
    };
    using Completion = std::function<void(SceneType)>;

    // The user default that makes the camera, not the tab bar, the scene shown at launch.
    static constexpr const char* kFirstScreenCameraKey = "SettingFirstScreenCamera";
    // Posted with an action for the social part that arrived by URL scheme; the root
    // scenes route it, and a screen that must give way to the route observes it too.
    static constexpr const char* kURLSchemeNotification =
        "kLRVURLSchemeHandlerNotificationDidOpenURLScheme";

    virtual ~RootSceneNavigation() = default;

    // Shows the scene (on tab `tabIndex` for the tab bar); the completion runs once it
    // shows, at once when it already did.
    virtual void switchScene(SceneType sceneType, unsigned tabIndex, bool animated,
                             Completion completion) = 0;
    // The tab bar, then the profile of the shop user with that member identifier.
    virtual void showShopUserProfile(const nlohmann::json& identifier) = 0;

    // Where the calls below find the navigation, asked at each call (so that the shell's
    // manager is still made on first use); installing nothing removes it.
    using Provider = std::function<std::shared_ptr<RootSceneNavigation>()>;
    static void install(Provider provider);
    // What the provider gives; nothing when none is installed.
    static std::shared_ptr<RootSceneNavigation> installed();

    static void switchSceneWithSceneType(SceneType sceneType, unsigned tabIndex, bool animated,
                                         Completion completion);
    static void openShopUserProfileWithSNSIdentifier(const nlohmann::json& identifier);
};

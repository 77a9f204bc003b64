#pragma once

#include <memory>

#include "app/news/NewsScenes.h"

namespace ui {
class NavigationController;
}

// The application's storyboards, registered in code: the scenes of "MainStoryboard" that
// the shell owns (the root, the tab bar with its tabs, the push-contents and common web
// pages) and, through their owners, the scenes the shell opens or shows (the popular
// screen, the post, profile and user-list screens, "CameraStoryboard",
// "UserSettingStoryboard", "LRVAccountRecovery").
class LRVStoryboards {
  public:
    static constexpr const char* kMainStoryboard = "MainStoryboard";
    static constexpr const char* kUserSettingStoryboard = "UserSettingStoryboard";
    // Scenes of "MainStoryboard".
    static constexpr const char* kRootIdentifier = "Root";
    static constexpr const char* kPublicIdentifier = "Public";
    static constexpr const char* kNotificationIdentifier = NewsScenes::kNotificationIdentifier;
    static constexpr const char* kPushContentsIdentifier = "PushContentsView";
    static constexpr const char* kCommonWebIdentifier = "CommonWebView";
    // Destinations of the timeline's direct-open segues.
    static constexpr const char* kPostIdentifier = "PostViewController";
    static constexpr const char* kUsersIdentifier = "UsersViewController";

    // Registers every scene once (again after the registry was reset).
    static void registerScenes();
    // Registers `identifier` of `storyboard` as a navigation controller whose first screen
    // is the storyboard's scene `rootIdentifier`, and, with `initial`, as its first scene.
    static void registerNavigationScene(const char* storyboard, const char* identifier,
                                        const char* rootIdentifier, bool initial = false);
    // A new navigation controller of the main storyboard's scene `identifier` (nothing when
    // the scene is no navigation controller).
    static std::shared_ptr<ui::NavigationController> instantiateNavigation(const char* identifier);
};

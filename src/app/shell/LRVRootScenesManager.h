#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/uikit/RootSceneNavigation.h"
#include "platform/foundation/JsonFwd.h"

namespace foundation {
struct Notification;
template <class T>
class Shared;
}  // namespace foundation
namespace ui {
class ViewController;
class Window;
}  // namespace ui

// The window shows one of four root scenes: the storyboard's root screen, the camera, the
// main tab bar and the account recovery. Every subsystem changes the scene through this
// class; each switch builds the new scene anew. It also turns the two routing
// notifications — a push URL and a URL-scheme action — into calls on the main tab bar,
// and drops both while the account recovery is shown. The screens under the shell reach it
// as their RootSceneNavigation, installed at start-up. Main thread only.
class LRVRootScenesManager : public RootSceneNavigation {
  public:
    static constexpr double kTransitionDuration = 0.3;
    static constexpr const char* kPushNotification = "NotificationDidReceivedURLPush";

    // Made once; making it starts observing the two routing notifications.
    static LRVRootScenesManager& sharedManager();
    ~LRVRootScenesManager() override;
    // Makes the shared manager the navigation the screens under the shell call.
    static void installNavigation();

    // Switches the window's root to the scene (class form: forwards to the shared one).
    static void switchSceneWithSceneType(SceneType sceneType, unsigned tabIndex, bool animated,
                                         Completion completion);
    // Scene 3, tab 0, not animated, no completion.
    static void switchLRVRootSceneTypeAccountRecoveryScene();
    // A new controller of the scene; nothing for another type.
    static std::shared_ptr<ui::ViewController> viewControllerWithType(SceneType sceneType);
    // The news badge of the tab bar, when it is shown.
    static void setBadgeCount(unsigned long count);
    // The tab bar (animated), then the profile of the shop user.
    static void openShopUserProfileWithSNSIdentifier(const Json& identifier);

    // The scene the window shows, read from its root view controller.
    SceneType selectedRootSceneType() const;
    // Only the camera hides the status bar.
    bool isNavigationBarHiddenWithSceneType(SceneType sceneType) const;

    // The instance form of the switch.
    void switchScene(SceneType sceneType, unsigned tabIndex, bool animated,
                     Completion completion) override;
    void showShopUserProfile(const Json& identifier) override;
    void notificationReceivedURLHandler(const foundation::Notification& notification);
    void notificationURLSchemeHandler(const foundation::Notification& notification);

    // The application delegate's window.
    static std::shared_ptr<ui::Window> window();

  private:
    friend class foundation::Shared<LRVRootScenesManager>;
    LRVRootScenesManager();

    // The mail-link flow on the tab bar controller.
    void openMailLink(const Json& userInfo);
    // The password screen of an account mail's link with `token`, over whatever shows.
    void openMailPassword(const std::string& token, bool reset);
};

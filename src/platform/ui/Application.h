#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Json.h"
#include "platform/ui/ApplicationDelegate.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/ViewController.h"

namespace ui {

class Window;

enum class ApplicationState { Active = 0, Inactive = 1, Background = 2 };

inline constexpr const char* UIApplicationDidFinishLaunchingNotification =
    "UIApplicationDidFinishLaunchingNotification";
inline constexpr const char* UIApplicationWillResignActiveNotification =
    "UIApplicationWillResignActiveNotification";
inline constexpr const char* UIApplicationDidEnterBackgroundNotification =
    "UIApplicationDidEnterBackgroundNotification";
inline constexpr const char* UIApplicationWillEnterForegroundNotification =
    "UIApplicationWillEnterForegroundNotification";
inline constexpr const char* UIApplicationDidBecomeActiveNotification =
    "UIApplicationDidBecomeActiveNotification";
inline constexpr const char* UIApplicationWillTerminateNotification =
    "UIApplicationWillTerminateNotification";
inline constexpr const char* UIApplicationDidReceiveMemoryWarningNotification =
    "UIApplicationDidReceiveMemoryWarningNotification";
inline constexpr const char* UIApplicationDidChangeStatusBarOrientationNotification =
    "UIApplicationDidChangeStatusBarOrientationNotification";
// Posted by the application object when its windows' title changes.
inline constexpr const char* kApplicationWindowTitleDidChangeNotification =
    "ApplicationWindowTitleDidChangeNotification";
inline constexpr const char* UIApplicationLaunchOptionsRemoteNotificationKey =
    "UIApplicationLaunchOptionsRemoteNotificationKey";

// The application object: its state, its delegate, its windows, the status bar and the
// outside world (opening URLs through a replaceable hook).
class Application {
  public:
    static constexpr double kStatusBarHeight = 20.0;

    static Application& sharedApplication();

    std::shared_ptr<ApplicationDelegate> delegate() const { return delegate_; }
    void setDelegate(const std::shared_ptr<ApplicationDelegate>& delegate) { delegate_ = delegate; }

    // The life of the process, driven by the program and by tests. With a main storyboard,
    // launching first gives the delegate a window of the screen's size (when it has
    // none); once the delegate has finished launching, the storyboard's initial controller
    // becomes the window's root and the window is shown, before the first activation.
    bool launch(const Json& launchOptions = Json::object());
    const std::optional<std::string>& mainStoryboardName() const { return mainStoryboard_; }
    void setMainStoryboardName(std::optional<std::string> name) {
        mainStoryboard_ = std::move(name);
    }
    void resignActive();
    void enterBackground();
    void enterForeground();
    void becomeActive();
    void terminate();
    void receiveMemoryWarning();
    // A URL handed to the application from outside.
    bool openURLFromOutside(const std::string& url,
                            const std::optional<std::string>& sourceApplication,
                            const Json& annotation = Json());

    ApplicationState applicationState() const { return state_; }

    long applicationIconBadgeNumber() const { return badge_; }
    void setApplicationIconBadgeNumber(long number) { badge_ = number < 0 ? 0 : number; }

    // Opening URLs outside the application, through the open hook: its answer is the
    // answer, and each URL it took is kept in openedURLs(). Without a hook nothing can be
    // opened (NO). The program's hook is the desktop (connectToDesktop), which opens web
    // and mail addresses (http, https, mailto) and refuses every other URL with NO.
    bool openURL(const std::string& url);
    // Whether an application outside takes `url`: the can-open hook's answer; without one,
    // whether there is an open hook.
    bool canOpenURL(const std::string& url) const;
    void setOpenURLHandler(std::function<bool(const std::string&)> handler) {
        openHandler_ = std::move(handler);
    }
    void setCanOpenURLHandler(std::function<bool(const std::string&)> handler) {
        canOpenHandler_ = std::move(handler);
    }
    // Sets both hooks to the desktop (kits::DesktopHandoff): what the program does.
    void connectToDesktop();
    const std::vector<std::string>& openedURLs() const { return opened_; }

    // Status bar.
    bool isStatusBarHidden() const { return statusBarHidden_; }
    void setStatusBarHidden(bool hidden);
    void setStatusBarHidden(bool hidden, StatusBarAnimation withAnimation);
    StatusBarStyle statusBarStyle() const { return statusBarStyle_; }
    void setStatusBarStyle(StatusBarStyle style);
    void setStatusBarStyle(StatusBarStyle style, bool animated);
    Rect statusBarFrame() const;
    long statusBarOrientation() const { return 1; }
    bool isNetworkActivityIndicatorVisible() const { return networkActivityIndicatorVisible_; }
    void setNetworkActivityIndicatorVisible(bool visible) {
        networkActivityIndicatorVisible_ = visible;
    }
    // When on, the status bar follows the top controller's preferences.
    bool viewControllerBasedStatusBarAppearance() const { return controllerBasedStatusBar_; }
    void setViewControllerBasedStatusBarAppearance(bool on) { controllerBasedStatusBar_ = on; }
    void updateStatusBarFromController(const ViewController& controller);

    // The title the application's windows carry on the desktop, where several people's
    // windows may stand side by side (the task bar, the window switcher): the bundle's name
    // until the application names them otherwise (after the member signed in, say). A change
    // posts kApplicationWindowTitleDidChangeNotification.
    const std::string& windowTitle() const;
    void setWindowTitle(std::string title);

    // Windows.
    std::shared_ptr<Window> keyWindow() const { return keyWindow_.lock(); }
    void setKeyWindow(const std::shared_ptr<Window>& window) { keyWindow_ = window; }
    std::vector<std::shared_ptr<Window>> windows() const;

    // Touches are dropped while ignoring (counted, as the platform counts them).
    void beginIgnoringInteractionEvents() { ++ignoring_; }
    void endIgnoringInteractionEvents() {
        if (ignoring_ > 0)
            --ignoring_;
    }
    bool isIgnoringInteractionEvents() const { return ignoring_ > 0; }

    // Remote notifications: what was asked for.
    void registerUserNotificationSettings(const UserNotificationSettings& settings);
    void registerForRemoteNotifications() { registeredForRemote_ = true; }
    void registerForRemoteNotificationTypes(unsigned types);
    bool isRegisteredForRemoteNotifications() const { return registeredForRemote_; }
    const std::optional<UserNotificationSettings>& currentUserNotificationSettings() const {
        return notificationSettings_;
    }

  private:
    void post(const char* name);

    std::shared_ptr<ApplicationDelegate> delegate_;
    ApplicationState state_ = ApplicationState::Inactive;
    long badge_ = 0;
    std::function<bool(const std::string&)> openHandler_;
    std::function<bool(const std::string&)> canOpenHandler_;
    std::vector<std::string> opened_;
    bool statusBarHidden_ = false;
    StatusBarStyle statusBarStyle_ = StatusBarStyle::Default;
    bool networkActivityIndicatorVisible_ = false;
    bool controllerBasedStatusBar_ = false;
    std::weak_ptr<Window> keyWindow_;
    int ignoring_ = 0;
    bool registeredForRemote_ = false;
    std::optional<UserNotificationSettings> notificationSettings_;
    std::optional<std::string> mainStoryboard_;
    mutable std::optional<std::string> windowTitle_;
};

}  // namespace ui

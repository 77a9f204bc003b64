/*
 * Defines the callbacks through which an application object reports launch, activity changes, URLs
 * and notifications to the application. Each callback has a default body, so a subclass overrides
 * just those it needs. The two forms of the remote notification callback are linked: the default
 * of the longer one calls the shorter one and then completes the fetch. The delegate also shares
 * ownership of a window.
 */
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/foundation/JsonFwd.h"

namespace ui {

class Application;
class Window;

enum class BackgroundFetchResult { NewData, NoData, Failed };

// Bit flags, so kinds combine with a bitwise or: badge and alert together give 1 | 4 = 5. Being
// unscoped, the values convert to the unsigned mask without a cast.
enum UserNotificationType : unsigned {
    UserNotificationTypeNone = 0,
    UserNotificationTypeBadge = 1 << 0,
    UserNotificationTypeSound = 1 << 1,
    UserNotificationTypeAlert = 1 << 2,
};

struct UserNotificationSettings {
    unsigned types = UserNotificationTypeNone;
    bool operator==(const UserNotificationSettings&) const = default;
};

// What the application object tells the application. The callbacks whose selectors
// share the first piece "application" carry the next piece in their names.
class ApplicationDelegate {
  public:
    virtual ~ApplicationDelegate() = default;

    virtual bool applicationDidFinishLaunchingWithOptions(Application& application,
                                                          const Json& launchOptions) {
        return true;
    }
    virtual void applicationWillResignActive(Application& application) {}
    virtual void applicationDidEnterBackground(Application& application) {}
    virtual void applicationWillEnterForeground(Application& application) {}
    virtual void applicationDidBecomeActive(Application& application) {}
    virtual void applicationWillTerminate(Application& application) {}
    // The default returns false, meaning the URL was not handled.
    virtual bool applicationOpenURL(Application& application, const std::string& url,
                                    const std::optional<std::string>& sourceApplication,
                                    const Json& annotation) {
        return false;
    }
    virtual void applicationDidRegisterForRemoteNotificationsWithDeviceToken(
        Application& application, const std::vector<std::uint8_t>& deviceToken) {}
    virtual void applicationDidFailToRegisterForRemoteNotificationsWithError(
        Application& application, const foundation::Error& error) {}
    virtual void applicationDidRegisterUserNotificationSettings(
        Application& application, const UserNotificationSettings& settings) {}
    // A subclass that declares just one of the two overloads hides the other from calls made
    // through the subclass type; calls through ApplicationDelegate still reach both.
    virtual void applicationDidReceiveRemoteNotification(Application& application,
                                                         const Json& userInfo) {}
    // The fetch form; the default hands over to the plain form and answers "no data".
    virtual void applicationDidReceiveRemoteNotification(
        Application& application, const Json& userInfo,
        std::function<void(BackgroundFetchResult)> fetchCompletionHandler) {
        applicationDidReceiveRemoteNotification(application, userInfo);
        // Invoking an empty std::function throws, hence the test.
        if (fetchCompletionHandler)
            fetchCompletionHandler(BackgroundFetchResult::NoData);
    }
    virtual void applicationDidReceiveMemoryWarning(Application& application) {}

    std::shared_ptr<Window> window() const { return window_; }
    void setWindow(const std::shared_ptr<Window>& window) { window_ = window; }

  private:
    std::shared_ptr<Window> window_;
};

}  // namespace ui

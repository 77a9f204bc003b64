#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/JsonFwd.h"
#include "platform/ui/ApplicationDelegate.h"

class LRVRootViewController;
class LRVStartUpConnections;
class MemberWindowTitle;

// The application's delegate: brings every subsystem up at launch in a fixed order
// (writing a crash-report line after the steps that name one), and tells them about
// activation, resignation, background, foreground, termination, remote notifications,
// the device token and opened URLs. It keeps the one piece of state that crosses from the
// launch to the first activation: the URL of the push that launched the application.
class MainAppDelegate : public ui::ApplicationDelegate {
  public:
    using FreeSizeReader =
        std::function<std::optional<std::uint64_t>(const std::filesystem::path& path)>;

    static constexpr const char* kMainStoryboard = "MainStoryboard";
    // At or below this many GiB free, each activation warns about the storage.
    static constexpr float kLowStorageGiB = 0.2f;

    // Joins the lower layers to the features (LRVStartUpConnections) and registers the
    // application's storyboards.
    MainAppDelegate();
    ~MainAppDelegate() override;

    bool applicationDidFinishLaunchingWithOptions(ui::Application& application,
                                                  const Json& launchOptions) override;
    void applicationWillResignActive(ui::Application& application) override;
    void applicationDidEnterBackground(ui::Application& application) override;
    void applicationWillEnterForeground(ui::Application& application) override;
    void applicationDidBecomeActive(ui::Application& application) override;
    void applicationWillTerminate(ui::Application& application) override;
    bool applicationOpenURL(ui::Application& application, const std::string& url,
                            const std::optional<std::string>& sourceApplication,
                            const Json& annotation) override;
    void applicationDidRegisterForRemoteNotificationsWithDeviceToken(
        ui::Application& application, const std::vector<std::uint8_t>& deviceToken) override;
    void applicationDidFailToRegisterForRemoteNotificationsWithError(
        ui::Application& application, const foundation::Error& error) override;
    void applicationDidRegisterUserNotificationSettings(
        ui::Application& application, const ui::UserNotificationSettings& settings) override;
    void applicationDidReceiveRemoteNotification(ui::Application& application,
                                                 const Json& userInfo) override;
    void applicationDidReceiveRemoteNotification(
        ui::Application& application, const Json& userInfo,
        std::function<void(ui::BackgroundFetchResult)> fetchCompletionHandler) override;

    // Routes a push the user opened (the application was inactive).
    void pushNotificationHandlerWithApplication(ui::Application& application, const Json& userInfo);
    // The registered defaults of older versions and of the wallpaper gallery.
    void setRegacySetting();
    // Class-wide appearance of the alert, its buttons and the social title label.
    static void setApperrances();
    // The keyed archive of the wallpaper resource's "wallpapers"; nothing when the
    // resource cannot be read or parsed.
    static std::optional<std::vector<std::uint8_t>> defaultWallPaperInfo();
    static long defaultWallPaperCount();
    // The top screen of the navigation controller that is the window's root.
    std::shared_ptr<LRVRootViewController> rootViewController() const;

    // The URL of the push that launched the application, until the first activation.
    const std::optional<std::string>& pushURL() const { return pushURL_; }
    // Whether `freeBytes` (nothing: unreadable, counted as 0) is low enough to warn.
    static bool isStorageLow(std::optional<std::uint64_t> freeBytes);
    // Reads the free size of the sandbox's file system (replaceable by tests).
    void setFreeSizeReader(FreeSizeReader reader) { freeSizeReader_ = std::move(reader); }

  private:
    void handleRemoteNotification(ui::Application& application, const Json& userInfo);
    // The activation's filter chain: folder move, list sync, thumbnails, downloads.
    void startFilterChain();
    void checkStorage();

    std::unique_ptr<LRVStartUpConnections> connections_;
    // The windows' name on the desktop, after the member signed in.
    std::shared_ptr<MemberWindowTitle> windowTitle_;
    std::optional<std::string> pushURL_;
    FreeSizeReader freeSizeReader_;
};

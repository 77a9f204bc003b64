/*
 * Runs the application's life cycle: it sets the shared services up in a fixed order at launch,
 * refreshes data at each activation, and turns URLs, pushes and device tokens into calls on the
 * managers that own them. The constructor makes the connections, scenes and accessors before the
 * launch method uses them. A push that started the application leaves its address in pushURL_, and
 * the next activation posts it; a push that arrives later is handled at once, according to the
 * application's state. Slow work such as the filter downloads and the free-space check goes on
 * through callbacks after the method has returned.
 */
#include "app/shell/MainAppDelegate.h"

#include "app/account/LRVSNSNavigationTitleLabel.h"
#include "app/camera/FiltersAlertManager.h"
#include "app/filters/FiltersManager.h"
#include "app/service/IncentiveDataManager.h"
#include "app/service/IncentiveWallpaperManager.h"
#include "app/service/LRVAccountManager.h"
#include "app/service/LRVApplicationMetadata.h"
#include "app/service/LRVMigrationManager.h"
#include "app/service/LRVUserAccount.h"
#include "app/service/PushOpenManager.h"
#include "app/shell/LRVDownloadTrackingHandler.h"
#include "app/shell/LRVRootScenesManager.h"
#include "app/shell/LRVRootViewController.h"
#include "app/shell/LRVStartUpConnections.h"
#include "app/shell/LRVStoryboards.h"
#include "app/shell/LRVURLSchemeHandler.h"
#include "app/shell/MemberWindowTitle.h"
#include "app/social/LRVFBManager.h"
#include "app/uikit/KVTAlertButton.h"
#include "app/uikit/KVTCustomAlertView.h"
#include "app/uikit/LRVPushDataManager.h"
#include "app/uikit/Rovinel.h"
#include "app/uikit/UIButton+ExclusiveTouchActive.h"
#include "app/usage/UserLogManager.h"
#include "platform/foundation/ArchiveValue.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/KeyedArchive.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/kits/CrashReporter.h"
#include "platform/kits/FacebookSession.h"
#include "platform/media/SystemSound.h"
#include "platform/ui/Appearance.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

namespace {

namespace json = foundation::json;

constexpr std::uint32_t kPushSound = 1002;
constexpr unsigned kRemoteNotificationTypes =
    ui::UserNotificationTypeBadge | ui::UserNotificationTypeSound | ui::UserNotificationTypeAlert;

// One line of the crash reporter's log: the function, the source line and the step.
void crashLine(const char* function, int line, const char* label) {
    kits::CrashReporter::shared().log(
        foundation::format("%s line %d $ MainAppDelegate: %@", function, line, label));
}

// A text member of a push payload; any other value reads as absent.
std::optional<std::string> pushText(const Json& payload, const char* key) {
    // A number or an object under the key gives the same result as a missing key, so callers have
    // one case to handle.
    const Json* value = json::get(payload, key);
    if (!value || !value->is_string())
        return std::nullopt;
    return value->get<std::string>();
}

// The push's text ("aps" → "alert"), or the empty text when it has none.
std::string alertOf(const Json& payload) {
    const Json* aps = json::get(payload, "aps");
    if (!aps || !aps->is_object())
        return {};
    // An "alert" that is an object, the form with separate title and body, counts as no text here
    // and gives the empty string.
    return pushText(*aps, "alert").value_or("");
}

// The opened-push report and its stamp, for a push with a non-empty "s_push_id".
void reportOpenedPush(const Json& payload) {
    // Pushes without this identifier are neither reported nor stamped, which makes the call
    // harmless for an ordinary payload.
    auto identifier = pushText(payload, "s_push_id");
    if (!identifier || identifier->empty())
        return;
    PushOpenManager::sharedManager().openPushNotification(*identifier);
    UserLogManager::sharedManager().stamp(
        UsageEvent::PushReceived, Json{{"push_id", *identifier}, {"content", alertOf(payload)}});
}

// The device's answer to the multitasking query: this platform always gives one.
bool deviceAnswersMultitaskingQuery() {
    return true;
}

// The wallpaper resource, parsed; nothing when it cannot be read or parsed.
std::optional<Json> wallpaperResource() {
    auto path = foundation::Bundle::main().pathForResource("wallpaper-json", "txt");
    if (!path)
        return std::nullopt;
    auto bytes = foundation::FileManager::contentsAtPath(*path);
    if (!bytes)
        return std::nullopt;
    // The bytes carry no terminating zero, so the length is passed along with the pointer.
    auto parsed =
        json::parse(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    // Callers look up members by key, so a resource that parses to an array or a plain value is
    // refused as well.
    if (!parsed || !parsed->is_object())
        return std::nullopt;
    return parsed;
}

}  // namespace

MainAppDelegate::MainAppDelegate()
    : connections_(std::make_unique<LRVStartUpConnections>()),
      freeSizeReader_(foundation::FileManager::systemFreeSize) {
    // Comes ahead of the navigation hook, so the scenes are in the table before the scene manager
    // is connected.
    LRVStoryboards::registerScenes();
    LRVRootScenesManager::installNavigation();
    // Both are still made on first use: the account only after the stored values have been
    // migrated at launch.
    LRVAccountManager::install(
        []() -> LRVAccountAccess& { return LRVAccountManager::sharedManager(); });
    // Like the account above, the log is handed over as a function, and nothing is created by this
    // line.
    UserLogManager::install([]() -> UserLog& { return UserLogManager::sharedInstance(); });
}

MainAppDelegate::~MainAppDelegate() = default;

// --- Launch ---

bool MainAppDelegate::applicationDidFinishLaunchingWithOptions(ui::Application& application,
                                                               const Json& launchOptions) {
    // The reporter starts before anything else, so a crash in a later launch step can still be
    // recorded.
    auto& crashReporter = kits::CrashReporter::shared();
    crashReporter.startWithAdKit();
    // Set to false ahead of the migration: a crash in the middle of it is then recorded as not
    // migrated, and the value turns true only after the migration has reported success.
    crashReporter.setBoolValue(false, "isMigrated");
    // These lines are written after the step they name, so the last one in a crash log shows how
    // far the launch had come.
    crashLine(__func__, __LINE__, "didFinishLaunchingWithOptions: CrashReporter started");

    // A step that failed runs again at the next launch; only a complete migration counts.
    if (LRVMigrationManager::migrateKeychainAndUserDefaultsIfNeeded())
        crashReporter.setBoolValue(true, "isMigrated");
    crashLine(__func__, __LINE__, "didFinishLaunchingWithOptions: Migrated");

    // Must follow the migration, because the account is built from stored values, and must precede
    // the reads of the current account below.
    LRVAccountManager::applicationDidLaunchWithOptions(launchOptions);
    crashLine(__func__, __LINE__,
              "didFinishLaunchingWithOptions: LRVAccountManager didLaunchWithOptions");

    auto& account = LRVAccountManager::currentAccount();
    // Kept in a member so that what follow returns lives beyond the launch method.
    windowTitle_ = MemberWindowTitle::follow(account);
    // An account without an identifier or a name is recorded as the text "(null)", which keeps
    // both fields filled.
    auto identifier = account.SNSIdentifier();
    crashReporter.setUserIdentifier(identifier ? std::to_string(*identifier) : "(null)");
    crashReporter.setUserName(account.SNSUserName().value_or("(null)"));

    UserLogManager::sharedManager().applicationDidFinishLaunching();

    setApperrances();
    crashLine(__func__, __LINE__, "didFinishLaunchingWithOptions: setApperrances");

    LRVDownloadTrackingHandler().applicationDidFinishLaunching();
    crashLine(__func__, __LINE__, "didFinishLaunchingWithOptions: DonwloadTracking");

    // Called for its effect of bringing the shared manager into being; the result is not used.
    LRVFBManager::sharedManager();
    setRegacySetting();

    // Points into launchOptions and is valid only during this call, which is why the push's
    // address is copied into pushURL_ below and the payload is not kept.
    const Json* payload =
        json::get(launchOptions, ui::UIApplicationLaunchOptionsRemoteNotificationKey);
    // A payload that is not an object is treated as if the application had been opened without a
    // push, so the steps below need only the null test.
    if (payload && !payload->is_object())
        payload = nullptr;
    PushOpenManager::sharedManager().sendAllParams();
    if (payload)
        reportOpenedPush(*payload);
    crashLine(__func__, __LINE__, "didFinishLaunchingWithOptions: Push");

    auto& defaults = foundation::UserDefaults::standard();
    defaults.registerDefaults(Json{{"KEY_SHOW_FIRST_SCREEN_ALERT", true}});
    // First link of a chain: the answer arrives in applicationDidRegisterUserNotificationSettings,
    // which asks for remote notifications, and the token or the failure then goes to
    // LRVAccountManager.
    application.registerUserNotificationSettings(
        ui::UserNotificationSettings{kRemoteNotificationTypes});

    // Falls back to the empty text when the configuration has no such entry.
    Rovinel::setAppId(foundation::Config::shared().string("rating.appId", ""));
    Rovinel::setDaysUntilPrompt(0);
    Rovinel::setSignificantEventsUntilPrompt(0);
    Rovinel::setMinimalCountForFirstAlert(1);
    if (deviceAnswersMultitaskingQuery()) {
        // No launch is announced to Rovinel in this case; applicationWillEnterForeground makes the
        // same query and announces the return to the foreground instead.
        Rovinel::setUsesUntilPrompt(9);
    } else {
        Rovinel::setUsesUntilPrompt(10);
        Rovinel::appLaunched(true);
    }

    IncentiveDataManager::sharedManager().applicationDidFinishLaunching();
    IncentiveWallpaperManager::sharedManager().applicationDidFinishLaunching();
    crashLine(__func__, __LINE__,
              "didFinishLaunchingWithOptions: Incentive applicationDidFinishLaunching");

    // Only stored here, and posted by applicationDidBecomeActive after the launch has finished.
    // "url" is taken as it is and wins over "contentsUrl", which has to be turned into an address
    // first. With neither, the member stays empty and the activation posts nothing.
    pushURL_.reset();
    if (payload) {
        if (auto url = pushText(*payload, "url"))
            pushURL_ = *url;
        else if (auto contents = pushText(*payload, "contentsUrl"))
            pushURL_ = LRVPushDataManager::sharedHelper().getPushContentsUrl(*contents);
    }
    crashLine(__func__, __LINE__, "didFinishLaunchingWithOptions: finished");
    return true;
}

void MainAppDelegate::setApperrances() {
    // Every button of the application is exclusive-touch, screens' or not.
    ExclusiveTouchActive::activate();
    // One value for the four edges of the alert background.
    graphics::EdgeInsets ten{10, 10, 10, 10};
    // Sets the look shared by the application's alerts, buttons and title labels in one place. It
    // runs at launch, ahead of the screens that show them; a single view may still be given other
    // values, as the storage alert in checkStorage is.
    ui::appearance<KVTCustomAlertView>()
        .set("animationType", &KVTCustomAlertView::setAnimationType, 0ul)
        .set("backgroundImageResizableInsets",
             &KVTCustomAlertView::setBackgroundImageResizableInsets, ten)
        .set("labelAlignMode", &KVTCustomAlertView::setLabelAlignMode,
             static_cast<unsigned char>(1))
        .set("titleFont", &KVTCustomAlertView::setTitleFont, graphics::Font::boldSystemFont(19))
        .set("messageFont", &KVTCustomAlertView::setMessageFont, graphics::Font::boldSystemFont(14))
        .set("messageMaximumHeight", &KVTCustomAlertView::setMessageMaximumHeight, 400.0f)
        .set("titleAlign", &KVTCustomAlertView::setTitleAlign, 1L)
        .set("messageAlign", &KVTCustomAlertView::setMessageAlign, 1L);
    ui::appearance<KVTAlertButton>()
        .set("buttonFontColorNormal", &KVTAlertButton::setButtonFontColorNormal,
             graphics::Color::white())
        .set("buttonFontColorCancel", &KVTAlertButton::setButtonFontColorCancel,
             graphics::Color::gray())
        .set("buttonFontNormal", &KVTAlertButton::setButtonFontNormal,
             graphics::Font::boldSystemFont(14))
        .set("buttonFontCancel", &KVTAlertButton::setButtonFontCancel,
             graphics::Font::boldSystemFont(14))
        .set("imageResizableInsets", &KVTAlertButton::setImageResizableInsets,
             graphics::EdgeInsets{5, 5, 5, 5});
    ui::appearance<LRVSNSNavigationTitleLabel>()
        .set("fontColor", &LRVSNSNavigationTitleLabel::setFontColor, graphics::Color::white())
        .set("titleFont", &LRVSNSNavigationTitleLabel::setTitleFont,
             graphics::Font::boldSystemFont(20));
}

void MainAppDelegate::setRegacySetting() {
    // "is_explanation" holds the text "NO" and not a boolean, so whoever reads it must expect a
    // string.
    Json defaults = {{"is_explanation", "NO"}, {"badge_num", 0}, {"release_num", 1}};
    // An unreadable wallpaper resource leaves the "wallpapers" key out altogether, while
    // "wallpapers_count" is registered regardless and is then 0. Readers must cope with a count
    // that has no list beside it.
    if (auto wallpapers = defaultWallPaperInfo())
        defaults["wallpapers"] = foundation::UserDefaults::dataValue(*wallpapers);
    defaults["wallpapers_count"] = defaultWallPaperCount();
    foundation::UserDefaults::standard().registerDefaults(defaults);
}

std::optional<std::vector<std::uint8_t>> MainAppDelegate::defaultWallPaperInfo() {
    auto resource = wallpaperResource();
    if (!resource)
        return std::nullopt;
    // The list is stored as a keyed archive, so it has to be unarchived before use. A resource
    // without the key still yields an archive, one holding a null value; only a missing or
    // malformed resource gives nothing.
    const Json* wallpapers = json::get(*resource, "wallpapers");
    return foundation::KeyedArchiver::archivedDataWithRootObject(
        foundation::ArchiveValue::fromJson(wallpapers ? *wallpapers : Json()));
}

long MainAppDelegate::defaultWallPaperCount() {
    // Reads and parses the resource a second time, apart from defaultWallPaperInfo. The count is
    // the resource's own "count" entry and is not taken from the length of the list.
    auto resource = wallpaperResource();
    if (!resource)
        return 0;
    return static_cast<long>(json::integerFromValue(json::get(*resource, "count")));
}

std::shared_ptr<LRVRootViewController> MainAppDelegate::rootViewController() const {
    // Each step may give null: no window yet, a root that is no navigation controller, or another
    // screen on top of the stack. As it is the top screen that is asked, the result is null while
    // something is pushed over the root, so callers must test it.
    auto window = this->window();
    auto navigation =
        window ? std::dynamic_pointer_cast<ui::NavigationController>(window->rootViewController())
               : nullptr;
    return navigation
               ? std::dynamic_pointer_cast<LRVRootViewController>(navigation->topViewController())
               : nullptr;
}

// --- Life cycle ---

void MainAppDelegate::applicationDidBecomeActive(ui::Application&) {
    // Passes no handlers, so nothing below depends on how the reload ends.
    LRVApplicationMetadata::reloadMetadataWithCompletion(nullptr, nullptr);
    crashLine(__func__, __LINE__, "applicationDidBecomeActive: applicationMetadata reloaded");

    UserLogManager::sharedManager().applicationDidBecomeActive();

    if (pushURL_) {
        // The address is copied and the member cleared before the post. An observer that leads
        // back here finds nothing pending, and a launch push is therefore opened once: the first
        // activation posts it, the second does not. Unlike a push received while running, it
        // travels without its alert text.
        std::string url = *pushURL_;
        pushURL_.reset();
        foundation::NotificationCenter::defaultCenter().post(
            LRVRootScenesManager::kPushNotification, nullptr, Json{{"pushURL", url}});
    }
    crashLine(__func__, __LINE__, "applicationDidBecomeActive: push");

    FiltersAlertManager::sharedManager().execute();
    crashLine(__func__, __LINE__, "applicationDidBecomeActive: filter execute");

    // Both of these start work that ends later, and they run at every activation, not only at
    // launch.
    startFilterChain();
    checkStorage();
}

void MainAppDelegate::startFilterChain() {
    auto& filters = FiltersManager::sharedManager();
    // Four steps, each started from the completion of the one before: move to the new directory,
    // sync the filter data, sync the thumbnails, download the filters. The order matters because a
    // later step must not begin until the earlier one has reported success. A failure in either of
    // the first two is logged and ends the chain, and the next activation starts it again from the
    // top.
    filters.checkAndChangeDirectoryForNewFitersWithCompleteHandler(
        [] {
            // The callbacks fetch the shared manager anew and capture nothing, so they do not
            // depend on this delegate or on the reference above.
            FiltersManager::sharedManager().startSyncFilterDataWithCompleteHandler(
                [] {
                    FiltersManager::sharedManager().startSyncFiltersThumbnailsWithCompleteHandler(
                        [] {
                            // Progress is accepted and ignored; nothing on screen follows this
                            // download.
                            FiltersManager::sharedManager().startDownloadAllFiltersWithProgress(
                                [](long, long) {});
                        });
                },
                [](const foundation::Error&) {
                    // The method is named by hand because __func__ inside a lambda would give the
                    // name of the call operator.
                    crashLine("applicationDidBecomeActive", __LINE__,
                              "applicationDidBecomeActive: filter json donwlaod failer");
                });
        },
        [](const foundation::Error&) {
            crashLine("applicationDidBecomeActive", __LINE__,
                      "applicationDidBecomeActive: filter cannot move to directory");
        });
}

bool MainAppDelegate::isStorageLow(std::optional<std::uint64_t> freeBytes) {
    // GiB in single precision: at the 0.2 GiB threshold the rounding is far below a
    // megabyte, and the warning then comes at the same free space as on every other device.
    float free = static_cast<float>(freeBytes.value_or(0));
    // Takes bytes to GiB in three steps of 1/1024. For example, 134217728 bytes become 0.125,
    // which is under the 0.2 limit and low, while 268435456 bytes become 0.25 and are not.
    free = free * (1.0f / 1024) * (1.0f / 1024) * (1.0f / 1024);
    // The limit itself counts as low. An unknown size was taken as 0 above and so counts as low
    // too.
    return free <= kLowStorageGiB;
}

void MainAppDelegate::checkStorage() {
    // The reader and the home path are copied before the work leaves this thread, so the
    // background block never touches the delegate's members.
    FreeSizeReader reader = freeSizeReader_;
    auto home = foundation::Sandbox::home();
    foundation::dispatch::global([reader, home] {
        // Querying the file system may take time, so it happens on the global queue. An empty
        // reader gives no size, which isStorageLow treats as zero bytes.
        std::optional<std::uint64_t> free = reader ? reader(home) : std::nullopt;
        if (!isStorageLow(free))
            return;
        // Views belong to the main thread, so the block goes back there before it builds the
        // alert. With enough space this point is not reached and the check leaves no trace.
        foundation::dispatch::main([] {
            auto alert = KVTCustomAlertView::alertViewWithTitle(
                std::string(), foundation::localizedString("STORAGE_ALERT_MESSAGE"));
            // For this alert alone, the two calls replace the bold 14-point font and the height of
            // 400 set in setApperrances.
            alert->setMessageFont(graphics::Font::systemFont(12));
            alert->setMessageMaximumHeight(150);
            alert->addCancelButtonWithTitle(foundation::localizedString("ALERT_BUTTON_OK"),
                                            nullptr);
            alert->showWithMaskType(1);
            crashLine("applicationDidBecomeActive", __LINE__,
                      "applicationDidBecomeActive: strage alert message");
        });
    });
}

void MainAppDelegate::applicationWillResignActive(ui::Application&) {
    UserLogManager::sharedManager().applicationWillResignActive();
}

void MainAppDelegate::applicationDidEnterBackground(ui::Application&) {
    UserLogManager::sharedManager().applicationDidEnterBackground();
}

void MainAppDelegate::applicationWillEnterForeground(ui::Application&) {
    UserLogManager::sharedManager().applicationWillEnterForeground();
    // Counterpart of the launch settings: under the same query, it is here that Rovinel learns the
    // application is in use again.
    if (deviceAnswersMultitaskingQuery())
        Rovinel::appEnteredForeground(true);
}

void MainAppDelegate::applicationWillTerminate(ui::Application&) {
    // There may be no active session, in which case the log's last step is all that remains to do.
    if (auto session = kits::FacebookSession::activeSession())
        session->close();
    UserLogManager::sharedManager().applicationWillTerminate();
}

// --- URLs, pushes and the device token ---

bool MainAppDelegate::applicationOpenURL(ui::Application& application, const std::string& url,
                                         const std::optional<std::string>& sourceApplication,
                                         const Json& annotation) {
    // The handler keeps no state, so a temporary one serves for each URL, and its answer tells the
    // platform whether the URL was taken.
    return LRVURLSchemeHandler().application(application, url, sourceApplication, annotation);
}

void MainAppDelegate::applicationDidRegisterForRemoteNotificationsWithDeviceToken(
    ui::Application&, const std::vector<std::uint8_t>& deviceToken) {
    LRVAccountManager::applicationDidSetDeviceToken(deviceToken);
}

void MainAppDelegate::applicationDidFailToRegisterForRemoteNotificationsWithError(
    ui::Application&, const foundation::Error&) {
    // A refusal is passed on as an absent token, so the account manager hears of either outcome
    // through the same call.
    LRVAccountManager::applicationDidSetDeviceToken(std::nullopt);
}

void MainAppDelegate::applicationDidRegisterUserNotificationSettings(
    ui::Application& application, const ui::UserNotificationSettings&) {
    // Second link of the chain begun at launch. The settings that were granted are not examined,
    // so the token is requested whatever the user chose.
    application.registerForRemoteNotifications();
}

void MainAppDelegate::applicationDidReceiveRemoteNotification(ui::Application& application,
                                                              const Json& userInfo) {
    handleRemoteNotification(application, userInfo);
}

void MainAppDelegate::applicationDidReceiveRemoteNotification(
    ui::Application& application, const Json& userInfo,
    std::function<void(ui::BackgroundFetchResult)> fetchCompletionHandler) {
    handleRemoteNotification(application, userInfo);
    // The handler is called as soon as the push has been dealt with and is given NewData whatever
    // the payload held. It may be empty, and calling an empty std::function would throw.
    if (fetchCompletionHandler)
        fetchCompletionHandler(ui::BackgroundFetchResult::NewData);
}

void MainAppDelegate::handleRemoteNotification(ui::Application& application, const Json& userInfo) {
    // The state separates two cases. Inactive is what the platform reports while the user opens
    // the application from a notification; then the push's page is opened. In the other states the
    // push has merely arrived, and it sounds and raises the badge instead.
    auto state = application.applicationState();
    if (!userInfo.is_object())
        return;
    // Tests that one of the two keys holds text, not what the text says: an empty "url" still
    // counts.
    bool routed = pushText(userInfo, "url") || pushText(userInfo, "contentsUrl");
    if (state != ui::ApplicationState::Inactive && routed) {
        media::SystemSound::playSystemSound(kPushSound);
        // The icon and the scene manager must show the same number, so both are set from one
        // value: with 2 on the icon, both become 3.
        long badge = application.applicationIconBadgeNumber() + 1;
        application.setApplicationIconBadgeNumber(badge);
        LRVRootScenesManager::setBadgeCount(static_cast<unsigned long>(badge));
    }
    reportOpenedPush(userInfo);
    // Called in every state; the method itself does nothing unless the application is inactive, so
    // a push never both raises the badge and opens its page.
    pushNotificationHandlerWithApplication(application, userInfo);
}

void MainAppDelegate::pushNotificationHandlerWithApplication(ui::Application& application,
                                                             const Json& userInfo) {
    // Tests payload and state again, so the method can also be called by itself with the same
    // outcome.
    if (!userInfo.is_object() || application.applicationState() != ui::ApplicationState::Inactive)
        return;
    // Follows the same precedence as the launch: "url" first, and "contentsUrl" only when "url" is
    // no text. Without an address nothing is posted.
    std::optional<std::string> url = pushText(userInfo, "url");
    if (!url) {
        if (auto contents = pushText(userInfo, "contentsUrl"))
            url = LRVPushDataManager::sharedHelper().getPushContentsUrl(*contents);
    }
    if (!url)
        return;
    // The alert text goes along with the address, as the empty string when the push had none, so
    // both keys are present in this post.
    foundation::NotificationCenter::defaultCenter().post(
        LRVRootScenesManager::kPushNotification, nullptr,
        Json{{"pushURL", *url}, {"pushContet", alertOf(userInfo)}});
}

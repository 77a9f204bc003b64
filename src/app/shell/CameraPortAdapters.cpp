#include "app/shell/CameraPortAdapters.h"

#include "app/camera/CameraPorts.h"
#include "app/camera/FiltersAlertManager.h"
#include "app/camera/LRVCamera.h"
#include "app/camera/LRVOrientationManager.h"
#include "app/camera/NewCameraViewController.h"
#include "app/filters/FiltersManager.h"
#include "app/filters/LirvaneFilter.h"
#include "app/service/AssetsLibraryHelper.h"
#include "app/service/ImageCacheManager.h"
#include "app/service/IncentiveDataManager.h"
#include "app/service/LRVAccountManager.h"
#include "app/service/LRVAlbumLibraryManager.h"
#include "app/service/LRVApplicationMetadata.h"
#include "app/service/LRVUserAccount.h"
#include "app/social/LRVRegistrationNavigationController.h"
#include "app/support/NSObject+LRVUtilities.h"
#include "app/support/UserDefaultManager.h"
#include "app/uikit/GuidanceManager.h"
#include "app/uikit/KVTCustomAlertView.h"
#include "app/uikit/RootSceneNavigation.h"
#include "app/uikit/Rovinel.h"
#include "app/usage/LRVUserLogAttribute.h"
#include "app/usage/UserLogManager.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/media/CaptureDevice.h"
#include "platform/net/Reachability.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressOverlay.h"

namespace {

using RollFlow = CameraRollFlow;

class PhotoLibraryAdapter final : public RollFlow::PhotoLibrary {
  public:
    std::shared_ptr<media::AssetsLibrary> library() override {
        return LRVAlbumLibraryManager::sharedManager().library();
    }
    void setDelegate(const std::shared_ptr<LRVAlbumLibraryManagerDelegate>& delegate) override {
        LRVAlbumLibraryManager::sharedManager().setDelegate(delegate);
    }
};

class CameraLogAdapter final : public CameraLog {
  public:
    void stamp(UsageEvent event) override { UserLogManager::sharedManager().stamp(event); }
    void stamp(UsageEvent event, const Json& attributes) override {
        UserLogManager::sharedManager().stamp(event, attributes);
    }
    bool markOnce(const std::string& key) override {
        auto& defaults = UserDefaultManager::sharedManager();
        if (defaults.getObjectForKey(key))
            return true;
        defaults.setObjectValue(Json(key), key);
        return false;
    }
};

LRVCamera& camera() {
    return LRVCamera::sharedCamera();
}

class CameraAdapter final : public CaptureFlow::Camera {
  public:
    void setDelegate(const std::shared_ptr<LRVCameraDelegate>& delegate) override {
        camera().setDelegate(delegate);
    }
    void start() override { camera().start(); }
    void stop() override { camera().stop(); }
    void cleanup() override { camera().cleanup(); }
    bool isReady() override { return camera().isReady(); }
    void shot() override { camera().shot(); }
    bool hasFlash() override { return camera().hasFlash(); }
    bool hasFrontCamera() override { return camera().hasFrontCamera(); }
    bool isFrontCamera() override { return camera().isFrontCamera(); }
    bool isAdjusting() override {
        const auto& device = camera().device();
        return device && (device->isAdjustingFocus() || device->isAdjustingExposure());
    }
    void switchCamera() override { camera().switchCamera(); }
    void autoShotAfterSettingFocusAndExposure(graphics::Point point) override {
        camera().autoShotAfterSettingFocusAndExposure(point);
    }
    std::int32_t flashMode() override { return camera().flashMode(); }
    void setFlashMode(std::int32_t mode) override { camera().setFlashMode(mode); }
    std::int32_t timerSeconds() override { return camera().timerSeconds(); }
    void setTimerSeconds(std::int32_t seconds) override { camera().setTimerSeconds(seconds); }
    bool isGridModeOn() override { return camera().isGridModeOn(); }
    void setIsGridModeOn(bool on) override { camera().setIsGridModeOn(on); }
    bool isSaveModeOn() override { return camera().isSaveModeOn(); }
    void setIsSaveModeOn(bool on) override { camera().setIsSaveModeOn(on); }
    bool isAntiShakeModeOn() override { return camera().isAntiShakeModeOn(); }
    void setIsAntiShakeModeOn(bool on) override { camera().setIsAntiShakeModeOn(on); }
    bool supportAntiShakeMode() override { return camera().supportAntiShakeMode(); }
    std::shared_ptr<ui::CaptureVideoPreviewLayer> previewWithFrame(
        const graphics::Rect& frame) override {
        return camera().previewWithFrame(frame);
    }
};

class LibraryAdapter final : public CaptureFlow::Library {
  public:
    void setDelegate(const std::shared_ptr<LRVAlbumLibraryManagerDelegate>& delegate) override {
        LRVAlbumLibraryManager::sharedManager().setDelegate(delegate);
    }
    bool isAccessable() override { return LRVAlbumLibraryManager::sharedManager().isAccessable(); }
    void saveImage(const graphics::Image& image) override {
        LRVAlbumLibraryManager::sharedManager().saveImage(image);
    }
    bool hasLatestImage() override {
        return LRVAlbumLibraryManager::sharedManager().latestImage().has_value();
    }
    void clean() override { LRVAlbumLibraryManager::sharedManager().clean(); }
};

class CaptureHostAdapter final : public CaptureFlow::Host {
  public:
    void startOrientation() override { LRVOrientationManager::sharedManager().start(); }
    void stopOrientation() override { LRVOrientationManager::sharedManager().stop(); }
    std::int32_t orientation() override {
        return LRVOrientationManager::sharedManager().orientation();
    }
    bool isMember() override { return LRVAccountManager::currentAccount().isSNSUser(); }
    bool takeSilentModeNotice() override {
        auto& defaults = foundation::UserDefaults::standard();
        if (!defaults.boolForKey(NewCameraViewController::kSilentKey))
            return false;
        defaults.removeObjectForKey(NewCameraViewController::kSilentKey);
        defaults.synchronize();
        return true;
    }
    bool hasSystemPicker() override { return LRVUtilities::classExists("PHAssetCollection"); }
    void switchToTabBar(int tab) override {
        RootSceneNavigation::switchSceneWithSceneType(
            RootSceneNavigation::LRVRootSceneTypeMainTabBar, unsigned(tab), true, nullptr);
    }
    void squarePhotoFromShot(const std::vector<std::uint8_t>& jpeg, double zoom,
                             std::int32_t orientation, bool front,
                             std::function<void(graphics::Image)> done) override {
        namespace dispatch = foundation::dispatch;
        dispatch::global(
            dispatch::Priority::Default, [jpeg, zoom, orientation, front, done = std::move(done)] {
                auto photo =
                    NewCameraViewController::squarePhotoFromShot(jpeg, zoom, orientation, front);
                dispatch::main([done, photo = std::move(photo)] { done(photo); });
            });
    }
};

FiltersManager& filtersManager() {
    return FiltersManager::sharedManager();
}

class EditFiltersAdapter final : public EditFilters {
  public:
    const std::vector<Filter>& filters() override { return filtersManager().filters(); }
    Filter filterAt(long section) override {
        auto& manager = filtersManager();
        if (section < 0 || section >= static_cast<long>(manager.countOfFilters()))
            return nullptr;
        return manager.objectInFiltersAtIndex(static_cast<std::size_t>(section));
    }
    long originalIndex() override { return filtersManager().originalIndex(); }
    long indexOfOriginalFilterWithinVisibleFilters() override {
        return filtersManager().indexOfOriginalFilterWithinVisibleFilters();
    }
    bool isDownloadFilter(const LirvaneFilter& filter) override {
        return filtersManager().isDownloadFilter(filter);
    }
    bool isDownloadFiltersThumbnails(const LirvaneFilter& filter) override {
        return filtersManager().isDownloadFiltersThumbnails(filter);
    }
    bool isIncentiveComplete(long code) override {
        return IncentiveDataManager::sharedManager().checkCompleteAction(code);
    }
    void addObserver(const std::shared_ptr<FiltersManagerObserver>& observer) override {
        filtersManager().addFiltersObserver(observer);
    }
    void removeObserver(const FiltersManagerObserver* observer) override {
        filtersManager().removeFiltersObserver(observer);
    }
    void download(const Filter& filter, std::function<void()> done) override {
        filtersManager().makeAndAddDownloadOperationWithFilter(
            filter, foundation::QueuePriority::High, std::move(done));
    }
    void syncAll() override {
        // A failed step ends the chain; the next activation tries again.
        auto logError = [](const foundation::Error&) {};
        filtersManager().checkAndChangeDirectoryForNewFitersWithCompleteHandler(
            [logError] {
                filtersManager().startSyncFilterDataWithCompleteHandler(
                    [] {
                        filtersManager().startSyncFiltersThumbnailsWithCompleteHandler([] {
                            foundation::dispatch::after(2.0, [] {
                                filtersManager().startDownloadAllFiltersWithProgress(
                                    [](long, long) {});
                            });
                        });
                    },
                    logError);
            },
            logError);
    }
    void clearNewMarks(const std::vector<std::int64_t>& identifiers) override {
        auto& manager = filtersManager();
        for (auto identifier : identifiers) {
            for (const auto& filter : manager.filters()) {
                if (filter->identifier() == identifier) {
                    filter->setNewFlag(false);
                    break;
                }
            }
        }
        manager.save();
    }
    void analyse(const std::shared_ptr<const graphics::Image>& image) override {
        // The analyses write user defaults and the manager's highlight points; renders read
        // whatever is stored when they are assembled. The workers reach the manager through
        // the one asked for here, never the shared accessor.
        std::weak_ptr<FiltersManager> weakManager = FiltersManager::weakSelf();
        filtersManager().autolevel(*image, [image, weakManager] {
            auto manager = weakManager.lock();
            if (!manager)
                return;
            const int maximum = static_cast<int>(
                foundation::UserDefaults::standard().integerForKey("autolevel_max"));
            manager->getPixelsFromImage(
                *image, maximum, [weakManager](FiltersManager::HighlightPoints points) {
                    if (auto manager = weakManager.lock())
                        manager->setLastImageHighlightPoints(std::move(points));
                });
        });
    }
};

class EditHostAdapter final : public EditFlow::Host {
  public:
    EditFlow::Member member() override {
        const auto& account = LRVAccountManager::currentAccount();
        EditFlow::Member member;
        member.member = account.isSNSUser();
        member.deviceOnly = account.isROMUser();
        member.surveyed = account.SNSIsGRIDSurveyCompleted().has_value();
        member.identifier = account.SNSIdentifier();
        return member;
    }
    bool isOnline() override {
        return net::Reachability::reachabilityForInternetConnection()->isReachable();
    }
    std::optional<EditFlow::FilterAlert> dueFilterAlert() override {
        const auto alert = FiltersAlertManager::sharedManager().filtersAlertBeforeCheck();
        if (!alert)
            return std::nullopt;
        EditFlow::FilterAlert due;
        due.imageURL = foundation::json::string(*alert, "imageurl");
        if (const auto entry = FiltersAlertManager::messageAtSelectLocaleFromAlert(*alert)) {
            due.title = foundation::json::string(*entry, "title");
            due.message = foundation::json::string(*entry, "message");
        }
        return due;
    }
    void loadImage(const std::string& url,
                   std::function<void(const std::optional<graphics::Image>&)> done) override {
        auto answer = [done](const RemoteImageCache::ImagePtr& image) {
            done(image ? std::optional<graphics::Image>(*image) : std::nullopt);
        };
        // A cached image comes back at once and the block is not called: `done` runs once.
        auto cached = ImageCacheManager::sharedInstance().imageWithURL(
            url, [answer](RemoteImageCache::ImagePtr image,
                          const std::optional<foundation::Error>&) { answer(image); });
        if (cached)
            answer(cached);
    }
    bool isSeller(std::int64_t identifier) override {
        return LRVApplicationMetadata::isSellerUserID(Json(identifier));
    }
    void openSeller(std::int64_t identifier) override {
        RootSceneNavigation::openShopUserProfileWithSNSIdentifier(Json(identifier));
    }
    void forceFriendSearch() override {
        auto& defaults = UserDefaultManager::sharedManager();
        defaults.setBoolValue(true, "KEY_FORCE_TRANS_FRIEND_SEARCH");
        defaults.ud().synchronize();
    }
    void noteSignUpFromIncentive() override {
        UserDefaultManager::sharedManager().setObjectValue(
            "5", LRVRegistrationNavigationController::kCreateAccountFromKey);
    }
    void noteSignificantEvent() override {
        Rovinel::setSource("10");
        Rovinel::userDidSignificantEvent(true);
    }
    void countUpSave() override { LRVUserLogAttribute::countUpSave(); }
};

class EditAlbumAdapter final : public EditFlow::Album {
  public:
    void setDelegate(const std::shared_ptr<LRVAlbumLibraryManagerDelegate>& delegate) override {
        LRVAlbumLibraryManager::sharedManager().setDelegate(delegate);
    }
    bool isAccessable() override { return LRVAlbumLibraryManager::sharedManager().isAccessable(); }
    bool isNotAuthorized() override { return AssetsLibraryHelper::isNotAuthorized(); }
    void saveImage(const graphics::Image& image) override {
        LRVAlbumLibraryManager::sharedManager().saveImage(image);
    }
    void writeToSavedPhotos(const graphics::Image& image, std::function<void(bool)> done) override {
        AssetsLibraryHelper::writeImageToSavedPhotosAlbum(
            image, [done](const std::optional<std::string>&,
                          const std::optional<foundation::Error>& error) { done(!error); });
    }
};

// The prompts' black mask.
constexpr unsigned long kEditAlertMask = 1;

class EditDialogsAdapter final : public EditFlow::Dialogs {
  public:
    void alert(const Alert& alert) override {
        auto view = KVTCustomAlertView::alertViewWithTitle(alert.title, alert.message);
        if (alert.topImage)
            view->setTopImage(*alert.topImage);
        for (const auto& button : alert.buttons) {
            KVTCustomAlertView::Handler handler;
            if (button.tapped)
                handler = [tapped = button.tapped](KVTCustomAlertView&) { tapped(); };
            if (button.cancel)
                view->addCancelButtonWithTitle(button.title, std::move(handler));
            else
                view->addButtonWithTitle(button.title, std::move(handler));
        }
        view->showWithMaskType(kEditAlertMask);
    }
    void savedNotice() override {
        auto notice = KVTCustomAlertView::alertViewWithTitle(
            std::nullopt, foundation::localizedString("C_POST_SAVED"));
        notice->setTopImage(graphics::Image::named("c_alert_save_icon_check.png"));
        notice->setBackgroundImageName(std::string("c_alert_save_bg.png"));
        notice->setBackgroundImageResizableInsets({6, 6, 6, 6});
        notice->setMessageAlign(static_cast<long>(ui::TextAlignment::Center));
        notice->setMessageColor(graphics::Color::white());
        notice->setMessageFont(graphics::Font::boldSystemFont(18));
        notice->setCloseTimeInterval(0.3f);
        notice->showWithMaskType(kEditAlertMask);
    }
    void showProgress() override {
        ui::ProgressOverlay::showWithMaskType(ui::ProgressOverlayMaskType::Clear);
    }
    void dismissProgress() override { ui::ProgressOverlay::dismiss(); }
    void showError(const std::string& status) override {
        ui::ProgressOverlay::showErrorWithStatus(status);
    }
};

class CameraGuidanceAdapter final : public CameraGuidance {
  public:
    bool seen(const std::string& key) override {
        return UserDefaultManager::sharedManager().getBoolValueForKey(key);
    }
    void markSeen(const std::string& key) override {
        UserDefaultManager::sharedManager().setBoolValue(true, key);
    }
    void showGuidance(int type) override {
        GuidanceManager::sharedManager().showGuidanceWithType(type);
    }
};

}  // namespace

CameraPorts CameraPortAdapters::make() {
    CameraPorts ports;
    ports.photoLibrary = std::make_shared<PhotoLibraryAdapter>();
    ports.log = std::make_shared<CameraLogAdapter>();
    ports.camera = std::make_shared<CameraAdapter>();
    ports.library = std::make_shared<LibraryAdapter>();
    ports.host = std::make_shared<CaptureHostAdapter>();
    ports.filters = std::make_shared<EditFiltersAdapter>();
    ports.edit = std::make_shared<EditHostAdapter>();
    ports.album = std::make_shared<EditAlbumAdapter>();
    ports.dialogs = std::make_shared<EditDialogsAdapter>();
    ports.guidance = std::make_shared<CameraGuidanceAdapter>();
    return ports;
}

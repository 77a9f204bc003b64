/*
 * Connects the camera roll, the capture screen and the editor to the app's shared managers, stored
 * marks and alerts. Each flow sees only its own interface, while one album object stands behind
 * three of them and one guidance object behind two. Calls go straight to the manager of the
 * moment. The adapters mostly reshape answers: errors become a plain bool or an empty optional,
 * and button descriptions become alert views. What must last beyond a call is kept in the user
 * defaults, not in the adapters.
 */
#include "app/shell/CameraPortAdapters.h"

#include "app/camera/CameraPorts.h"
#include "app/camera/FiltersAlertManager.h"
#include "app/camera/LRVOrientationManager.h"
#include "app/camera/NewCameraViewController.h"
#include "app/service/AssetsLibraryHelper.h"
#include "app/service/ImageCacheManager.h"
#include "app/service/LRVAlbumLibraryManager.h"
#include "app/service/LRVApplicationMetadata.h"
#include "app/service/ShopQuestionnaire.h"
#include "app/shell/FiltersPortAdapters.h"
#include "app/shell/SharedPorts.h"
#include "app/social/LRVRegistrationNavigationController.h"
#include "app/support/NSObject+LRVUtilities.h"
#include "app/support/UserDefaultManager.h"
#include "app/uikit/GuidanceManager.h"
#include "app/uikit/KVTCustomAlertView.h"
#include "app/uikit/RootSceneNavigation.h"
#include "app/uikit/Rovinel.h"
#include "app/usage/LRVUserLogAttribute.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/net/Reachability.h"
#include "platform/ui/Label.h"

namespace {

// Asks for the manager at each use. Keeping the reference in the adapter would tie it to one
// manager for good.
LRVAlbumLibraryManager& albumLibrary() {
    return LRVAlbumLibraryManager::sharedManager();
}

// The photo library as the roll, the camera and the editor reach it.
class CameraAlbumAdapter final : public CameraRollFlow::PhotoLibrary,
                                 public CaptureFlow::Library,
                                 public EditFlow::Album {
  public:
    std::shared_ptr<media::AssetsLibrary> library() override { return albumLibrary().library(); }
    void setDelegate(const std::shared_ptr<LRVAlbumLibraryManagerDelegate>& delegate) override {
        albumLibrary().setDelegate(delegate);
    }
    bool isAccessable() override { return albumLibrary().isAccessable(); }
    // Goes to the assets helper and not to the album manager that answers isAccessable(), so the
    // two questions have separate sources and one need not be the opposite of the other.
    bool isNotAuthorized() override { return AssetsLibraryHelper::isNotAuthorized(); }
    void saveImage(const graphics::Image& image) override { albumLibrary().saveImage(image); }
    // The block holds its own copy of the image, because the caller's reference may be gone when
    // the write ends. `saved` then gets the result together with the picture it belongs to.
    void saveImage(const graphics::Image& image, Saved saved) override {
        albumLibrary().saveImage(
            image, [image, saved = std::move(saved)](bool written) { saved(written, image); });
    }
    // Writes through the assets helper, past the album manager. Success means that no error came
    // back: the first argument of the answer is ignored.
    void writeToSavedPhotos(const graphics::Image& image, std::function<void(bool)> done) override {
        AssetsLibraryHelper::writeImageToSavedPhotosAlbum(
            image, [done](const std::optional<std::string>&,
                          const std::optional<foundation::Error>& error) { done(!error); });
    }
    bool hasLatestImage() override { return albumLibrary().latestImage().has_value(); }
    void clean() override { albumLibrary().clean(); }
};

// The capture screen's hold on the orientation watch, the silent mode notice and the root scenes.
class CameraCaptureHostAdapter final : public CaptureFlow::Host {
  public:
    void startOrientation() override { LRVOrientationManager::sharedManager().start(); }
    void stopOrientation() override { LRVOrientationManager::sharedManager().stop(); }
    std::int32_t orientation() override {
        return LRVOrientationManager::sharedManager().orientation();
    }
    // Reads the mark and uses it up: if the key is set, the first call returns true and the next
    // one false. A caller that gets true has to show the notice then, as it won't be offered again
    // until the key is set anew.
    bool takeSilentModeNotice() override {
        auto& defaults = foundation::UserDefaults::standard();
        if (!defaults.boolForKey(NewCameraViewController::kSilentKey))
            return false;
        defaults.removeObjectForKey(NewCameraViewController::kSilentKey);
        // Written out at once, so the notice doesn't come back if the app ends soon after.
        defaults.synchronize();
        return true;
    }
    // Looks for the Photos framework's class by name at run time, so the answer follows the system
    // the app runs on and not the one it was built for.
    bool hasSystemPicker() override { return LRVUtilities::classExists("PHAssetCollection"); }
    // `tab` must not be negative: the conversion to unsigned would turn -1 into a huge index.
    void switchToTabBar(int tab) override {
        RootSceneNavigation::switchSceneWithSceneType(
            RootSceneNavigation::LRVRootSceneTypeMainTabBar, unsigned(tab), true, nullptr);
    }
};

class CameraEditHostAdapter final : public EditFlow::Host {
  public:
    bool answeredShopQuestionnaire() override { return ShopQuestionnaire::answered(); }
    bool isOnline() override {
        return net::Reachability::reachabilityForInternetConnection()->isReachable();
    }
    std::optional<EditFlow::FilterAlert> dueFilterAlert() override {
        return FiltersAlertManager::sharedManager().dueFilterAlert();
    }
    // Answers through `done` in both cases, unlike the cache, which returns a picture at hand and
    // calls back only for a loaded one. If `done` runs before loadImage() returns, the picture was
    // cached.
    void loadImage(const std::string& url,
                   std::function<void(const std::optional<graphics::Image>&)> done) override {
        // Shared by the cached and the loaded path. A null pointer becomes an empty optional, and
        // otherwise the picture is copied out of the cache's pointer. The load's error is dropped,
        // so the empty optional is the only sign of failure.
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
    // Leaves a flag in the user defaults and writes it out at once. Nothing is opened here: the
    // flag takes effect where it is read.
    void forceFriendSearch() override {
        auto& defaults = UserDefaultManager::sharedManager();
        defaults.setBoolValue(true, "KEY_FORCE_TRANS_FRIEND_SEARCH");
        defaults.ud().synchronize();
    }
    // Stores the origin as the text "5", not as a number, under the key that the account feature's
    // forgetSignUpOrigin() clears.
    void noteSignUpFromIncentive() override {
        UserDefaultManager::sharedManager().setObjectValue(
            "5", LRVRegistrationNavigationController::kCreateAccountFromKey);
    }
    void noteSignificantEvent() override {
        // The source is set before the event is reported, so that it is already in place when the
        // event is handled.
        Rovinel::setSource("10");
        Rovinel::userDidSignificantEvent(true);
    }
    void countUpSave() override { LRVUserLogAttribute::countUpSave(); }
};

// The prompts' black mask.
constexpr unsigned long kEditAlertMask = 1;

// Turns the editor's alert descriptions into custom alert views. The editor itself never handles a
// view, only titles, pictures and callbacks.
class CameraEditDialogsAdapter final : public EditFlow::Dialogs {
  public:
    void alert(const Alert& alert) override {
        auto view = KVTCustomAlertView::alertViewWithTitle(alert.title, alert.message);
        if (alert.topImage)
            view->setTopImage(*alert.topImage);
        for (const auto& button : alert.buttons) {
            // Stays empty for a button without a callback. Wrapping an empty function instead
            // would throw std::bad_function_call at the tap. The callback is copied, as the alert
            // description is only borrowed for this call while the view waits for the user.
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
        // The notice has no buttons, so this interval is what closes it.
        notice->setCloseTimeInterval(0.3f);
        notice->showWithMaskType(kEditAlertMask);
    }
};

// The guidance and the pop-ups shown once ever, and their marks in the user defaults.
class CameraGuidanceAdapter final : public CameraGuidance, public CameraOnceMarks {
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
    // Returns whether the mark was there already, so false means "first time, go ahead". For a new
    // key the first call stores the key's own name as the value and returns false, and the second
    // finds it and returns true. Asking is enough to set the mark: call it only when the pop-up is
    // really about to be shown.
    bool markOnce(const std::string& key) override {
        auto& defaults = UserDefaultManager::sharedManager();
        if (defaults.getObjectForKey(key))
            return true;
        defaults.setObjectValue(Json(key), key);
        return false;
    }
};

}  // namespace

CameraPorts CameraPortAdapters::make() {
    // The same object goes into `photoLibrary`, `library` and `album` below. Like `guidance`, it
    // has the concrete type here so that it can convert to each interface.
    auto album = std::make_shared<CameraAlbumAdapter>();
    auto guidance = std::make_shared<CameraGuidanceAdapter>();
    CameraPorts ports;
    ports.member = SharedPorts::member();
    ports.log = SharedPorts::usageLog();
    ports.overlay = SharedPorts::overlay();
    ports.marks = guidance;
    ports.photoLibrary = album;
    ports.library = album;
    ports.host = std::make_shared<CameraCaptureHostAdapter>();
    ports.filters = FiltersPortAdapters::editorFilters();
    ports.edit = std::make_shared<CameraEditHostAdapter>();
    ports.album = album;
    ports.dialogs = std::make_shared<CameraEditDialogsAdapter>();
    ports.guidance = guidance;
    return ports;
}

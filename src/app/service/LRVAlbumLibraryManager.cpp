/*
 * Keeps one photo library object, writes images to it and finds the newest thumbnail, searching on
 * a background queue and taking the result up on main. A save, a search and a reload each raise a
 * flag of their own; setDelegate lowers all three when it replaces a live delegate, so an answer
 * still under way finds its flag down and stays silent. A library change notification leads to
 * rebuild, which swaps the object and starts a new search. Callbacks hold the manager weakly and
 * look the delegate up when they run.
 */
#include "app/service/LRVAlbumLibraryManager.h"

#include "app/service/AssetsLibraryHelper.h"
#include "app/service/LRVAlbumLibraryManagerDelegate.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Shared.h"
#include "platform/media/AssetsLibrary.h"

LRVAlbumLibraryManager& LRVAlbumLibraryManager::sharedManager() {
    auto manager = foundation::Shared<LRVAlbumLibraryManager>::pointer();
    // init needs weak_from_this, which is empty until a shared_ptr owns the object, so it can't
    // run from the constructor; call_once keeps the observer from being added twice.
    std::call_once(manager->initialised_, [&] { manager->init(); });
    return *manager;
}

void LRVAlbumLibraryManager::init() {
    std::weak_ptr<LRVAlbumLibraryManager> weak = weak_from_this();
    observerToken_ = foundation::NotificationCenter::defaultCenter().addObserver(
        this, media::kPhotoLibraryChangedNotification, nullptr,
        [weak](const foundation::Notification& notification) {
            if (auto self = weak.lock())
                self->didChangeInfoInLibrary(notification);
        });
}

LRVAlbumLibraryManager::~LRVAlbumLibraryManager() {
    foundation::NotificationCenter::defaultCenter().removeObserver(this);
}

void LRVAlbumLibraryManager::setDelegate(
    const std::shared_ptr<LRVAlbumLibraryManagerDelegate>& delegate) {
    // If the old delegate is already gone the flags stay as they are, and a result still under way
    // goes to the new one.
    if (delegate_.lock()) {
        callDelegateMethodForFetchingLatestPhoto_ = false;
        callDelegateMethodAfterSaving_ = false;
        callDelegateMethodForReloadingLib_ = false;
    }
    latestImage_.reset();
    delegate_ = delegate;
}

void LRVAlbumLibraryManager::clean() {
    setDelegate(nullptr);
    library_.reset();
}

void LRVAlbumLibraryManager::buildLibrary() {
    if (library_)
        return;
    library_ = std::make_shared<media::AssetsLibrary>();
    // Older systems ask the user for access on the first write; an empty one writes
    // nothing.
    if (!AssetsLibraryHelper::isMoreThanOS6())
        library_->writeImageToSavedPhotosAlbum(graphics::Image(), {});
}

bool LRVAlbumLibraryManager::isAccessable() {
    buildLibrary();
    // Older systems have no status to ask here, so the answer is true even if the user refused;
    // getLatestPhotoInAlbumLibrary then learns of it from the error of its group listing.
    if (!AssetsLibraryHelper::isMoreThanOS6())
        return true;
    return media::AssetsLibrary::authorizationStatus() ==
           media::PhotoAuthorizationStatus::Authorized;
}

bool LRVAlbumLibraryManager::isLocationServiceEnabled() const {
    // This machine has no location service of its own: settings stand for it.
    const auto& config = foundation::Config::shared();
    // With neither setting present the service counts as enabled: true, and "notDetermined" is not
    // "denied".
    return config.boolean("location.servicesEnabled", true) &&
           config.string("location.authorization", "notDetermined") != "denied";
}

void LRVAlbumLibraryManager::saveImage(const graphics::Image& image) {
    saveImage(image, nullptr);
}

void LRVAlbumLibraryManager::saveImage(const graphics::Image& image,
                                       std::function<void(bool saved)> saved) {
    buildLibrary();
    std::weak_ptr<LRVAlbumLibraryManager> weak = weak_from_this();
    if (!isAccessable()) {
        // A refusal goes to the delegate even when the caller gave `saved`, which is not called on
        // this path.
        foundation::dispatch::main([weak] {
            if (auto self = weak.lock()) {
                if (auto d = self->delegate())
                    d->accessAlbumLibraryDenied();
            }
        });
        return;
    }
    // Raised before the write, because the completion does nothing while it is down. Completions
    // leave it up; setDelegate is what lowers it.
    callDelegateMethodAfterSaving_ = true;
    // The library encodes and writes on a background worker and completes on main.
    library_->writeImageToSavedPhotosAlbum(
        image, [weak, saved = std::move(saved)](const std::optional<std::string>& assetURL,
                                                const std::optional<foundation::Error>& error) {
            auto self = weak.lock();
            if (!self || !self->callDelegateMethodAfterSaving_)
                return;
            // A given handler takes the place of the delegate for success and error alike.
            if (saved) {
                saved(!error);
                return;
            }
            auto d = self->delegate();
            if (!d)
                return;
            if (error)
                d->failedToSaveImageToAlbumLibraryWithError(*error);
            else
                d->succeedToSaveImageToAlbumLibraryWithURL(assetURL.value_or(""));
        });
}

void LRVAlbumLibraryManager::getLatestPhotoInAlbumLibrary() {
    // On older systems a search without the location service ends here, and the delegate hears
    // nothing.
    if (!AssetsLibraryHelper::isMoreThanOS6() && !isLocationServiceEnabled())
        return;
    callDelegateMethodForFetchingLatestPhoto_ = true;
    buildLibrary();
    latestDate_.reset();
    std::weak_ptr<LRVAlbumLibraryManager> weak = weak_from_this();
    // The worker holds its own reference, so rebuild or clean can replace or drop library_ while
    // the search is still reading the old object. It touches no member of the manager; those
    // change on main, in finishFetch.
    auto library = library_;
    foundation::dispatch::global(foundation::dispatch::Priority::Default, [weak, library] {
        foundation::Error error;
        const auto groups = library->groups(media::kPhotoGroupAll, &error);
        if (!error.domain.empty()) {
            foundation::dispatch::main([weak] {
                if (auto self = weak.lock())
                    self->finishFetch(std::nullopt, std::nullopt, true);
            });
            return;
        }
        // The last photo of every group; the newest of them wins, the earlier group on a
        // tie.
        std::optional<double> newest;
        std::optional<graphics::Image> image;
        for (const auto& group : groups) {
            const auto photos = library->assets(group);
            if (photos.empty())
                continue;
            const auto& last = photos.back();
            // With last photos dated 100, 300 and 300, the second replaces the first and the third
            // is passed over, as 300 < 300 is false. A thumbnail is loaded just for a photo that
            // takes the lead.
            if (!newest || *newest < last.creationDate) {
                newest = last.creationDate;
                image = library->thumbnail(last);
            }
        }
        foundation::dispatch::main([weak, image = std::move(image), newest] {
            if (auto self = weak.lock())
                self->finishFetch(image, newest, false);
        });
    });
}

void LRVAlbumLibraryManager::finishFetch(std::optional<graphics::Image> image,
                                         std::optional<double> date, bool denied) {
    auto d = delegate();
    // A refusal is told once in the manager's lifetime, since the fired flag is not lowered again,
    // and it leaves the cached thumbnail alone.
    if (denied) {
        if (d && callDelegateMethodForFetchingLatestPhoto_ &&
            !firedAlertAfterAutoFetchingLatestImage_) {
            firedAlertAfterAutoFetchingLatestImage_ = true;
            d->accessAlbumLibraryDenied();
        }
        return;
    }
    // Stored even without a delegate or with the flag down, so that latestImage can answer from
    // the cache later. An empty library stores nothing in both, and the delegate is not called.
    latestDate_ = date;
    latestImage_ = image;
    if (image && d && callDelegateMethodForFetchingLatestPhoto_)
        d->succeedToGetLatestPhotoInAlbumLibrary(*image);
}

std::optional<graphics::Image> LRVAlbumLibraryManager::latestImage() {
    if (!latestImage_)
        getLatestPhotoInAlbumLibrary();
    return latestImage_;
}

void LRVAlbumLibraryManager::rebuild() {
    if (!library_)
        return;
    callDelegateMethodForReloadingLib_ = true;
    // The new object must be in place before the search and didReloadAssetsLibrary, since both
    // lead to library_. The old thumbnail stays cached until the search ends.
    library_ = std::make_shared<media::AssetsLibrary>();
    if (delegate())
        getLatestPhotoInAlbumLibrary();
    if (auto d = delegate(); d && callDelegateMethodForReloadingLib_)
        d->didReloadAssetsLibrary();
}

void LRVAlbumLibraryManager::didChangeInfoInLibrary(const foundation::Notification&) {
    rebuild();
}

#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/graphics/Image.h"

namespace foundation {
template <class T>
class Shared;
struct Notification;
}  // namespace foundation
namespace media {
class AssetsLibrary;
}
class LRVAlbumLibraryManagerDelegate;

// The one gateway to the photo library: whether the application may use it, saving
// finished photos into the saved photos, the newest photo (the cover of the camera's album
// button), and the library object the camera roll enumerates, replaced whenever the
// library changes. Results go to one weak delegate, the screen on top, on the main queue.
// The manager is used on the main thread.
class LRVAlbumLibraryManager : public std::enable_shared_from_this<LRVAlbumLibraryManager> {
  public:
    static LRVAlbumLibraryManager& sharedManager();
    ~LRVAlbumLibraryManager();

    // Replacing a live delegate silences what it asked for; every change drops the
    // cached thumbnail.
    void setDelegate(const std::shared_ptr<LRVAlbumLibraryManagerDelegate>& delegate);
    std::shared_ptr<LRVAlbumLibraryManagerDelegate> delegate() const { return delegate_.lock(); }
    // No delegate and no library: library changes are ignored until the next build.
    void clean();
    void buildLibrary();
    bool isAccessable();
    bool isLocationServiceEnabled() const;
    void saveImage(const graphics::Image& image);
    // As above, but whether the photo was written goes to `saved` instead of the delegate
    // (silenced the same way); a refusal still goes to the delegate.
    void saveImage(const graphics::Image& image, std::function<void(bool saved)> saved);
    void getLatestPhotoInAlbumLibrary();
    // The newest photo's thumbnail; when there is none yet, starts looking for it and
    // answers nothing (the delegate hears when it is found).
    std::optional<graphics::Image> latestImage();
    void setLatestImage(const std::optional<graphics::Image>& image) { latestImage_ = image; }
    // A new library object after a change, once one was built.
    void rebuild();
    void didChangeInfoInLibrary(const foundation::Notification& notification);

    const std::shared_ptr<media::AssetsLibrary>& library() const { return library_; }
    void setLibrary(const std::shared_ptr<media::AssetsLibrary>& library) { library_ = library; }
    std::optional<double> latestDate() const { return latestDate_; }
    void setLatestDate(std::optional<double> date) { latestDate_ = date; }

    bool callDelegateMethodAfterSaving() const { return callDelegateMethodAfterSaving_; }
    bool callDelegateMethodForFetchingLatestPhoto() const {
        return callDelegateMethodForFetchingLatestPhoto_;
    }
    bool callDelegateMethodForReloadingLib() const { return callDelegateMethodForReloadingLib_; }
    bool firedAlertAfterAutoFetchingLatestImage() const {
        return firedAlertAfterAutoFetchingLatestImage_;
    }

  private:
    friend class foundation::Shared<LRVAlbumLibraryManager>;
    LRVAlbumLibraryManager() = default;
    void init();
    // The end of a search on the main queue: the thumbnail found, or a refusal.
    void finishFetch(std::optional<graphics::Image> image, std::optional<double> date, bool denied);

    std::shared_ptr<media::AssetsLibrary> library_;
    std::weak_ptr<LRVAlbumLibraryManagerDelegate> delegate_;
    std::optional<graphics::Image> latestImage_;
    std::optional<double> latestDate_;
    bool callDelegateMethodAfterSaving_ = false;
    bool callDelegateMethodForFetchingLatestPhoto_ = false;
    bool callDelegateMethodForReloadingLib_ = false;
    bool firedAlertAfterAutoFetchingLatestImage_ = false;
    std::uint64_t observerToken_ = 0;
    std::once_flag initialised_;
};

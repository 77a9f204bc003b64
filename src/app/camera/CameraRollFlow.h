#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/service/LRVAlbumLibraryManagerDelegate.h"
#include "app/usage/UsageEvent.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"
#include "platform/media/PhotoLibrary.h"

class CameraOnceMarks;
namespace foundation {
class SerialQueue;
}
class UsageLogPort;
struct CameraPorts;
namespace media {
class AssetsLibrary;
}

// What the album picker chooses and hands on: the albums holding photos (arranged, read off
// the main thread), the chosen album's photos, the chosen photo, the crop mode, its aspect
// and turn, and the framed square the edit screen gets. The picker screen shows the lists,
// the roll and the photo, and carries out what this decides through `Screen`.
//
// Main thread only. The screen owns the flow; the flow holds the screen weakly.
class CameraRollFlow : public std::enable_shared_from_this<CameraRollFlow>,
                       public LRVAlbumLibraryManagerDelegate {
  public:
    // One album of the list.
    struct AlbumEntry {
        media::PhotoGroup group;  // restricted to photos
        std::string title;
        graphics::Image thumb;  // the last photo's square thumbnail
    };
    using Albums = std::vector<AlbumEntry>;
    using Photos = std::vector<media::PhotoAsset>;

    // The side of the photo handed on, in pixels.
    static constexpr int kPhotoSide = 640;
    // The key that marks the first zoom as stamped.
    static constexpr const char* kZoomStampKey = "cam_e2_menu_camroll_resize_btn";

    // The photo library: the library object of the moment (none without one), and the
    // library's changes.
    class PhotoLibrary {
      public:
        virtual ~PhotoLibrary() = default;
        virtual std::shared_ptr<media::AssetsLibrary> library() = 0;
        virtual void setDelegate(const std::shared_ptr<LRVAlbumLibraryManagerDelegate>& d) = 0;
    };

    // What the screen carries out.
    class Screen {
      public:
        virtual ~Screen() = default;
        // Both lists show the flow's albums and photos again.
        virtual void reloadLists() = 0;
        // The roll shows the chosen album's photos (reloaded with `withUpdate`) and the
        // chosen photo, or the albums.
        virtual void rollViewToPictureList(bool animated, bool withUpdate) = 0;
        virtual void rollViewToAlbumList(bool animated) = 0;
        virtual void rollViewToDownScroll() = 0;
        // The photo under the crop frame, centred, unturned (empty: nothing).
        virtual void showPicture(const graphics::Image& image) = 0;
        virtual void showMessageForErrorImage() = 0;
        // Back from the crop mode to the lists.
        virtual void leaveCropMode() = 0;
        // Thumbnails asked for have been read (or found unreadable): the grid shows them.
        virtual void thumbnailsRead() {}
    };

    // A photo's square thumbnail in the grid: the picture once read, nothing while it is read,
    // nothing and unreadable when it cannot be.
    struct Thumbnail {
        std::optional<graphics::Image> image;
        bool unreadable = false;
    };

    explicit CameraRollFlow(const CameraPorts& ports);

    // Once the screen's view has loaded: `imageSide`, the longest side of the screen in
    // pixels, bounds the photo read for the crop.
    void start(std::weak_ptr<Screen> screen, int imageSide);
    // The lists built for the first time; read again on every appearance and library change.
    void openCameraRoll();
    void updateCameraRoll();
    // Listens to the library's changes while the screen is on top.
    void watchLibrary();
    void didReloadAssetsLibrary() override;
    void clear();

    // Choices.
    void selectAlbum(long row);
    void selectPicture(long index);
    // A photo's square thumbnail in the grid. Pictures are read off the main thread, one after
    // another, so that none can hold the window: one not read yet is asked for, and the screen
    // hears when it has been (thumbnailsRead).
    Thumbnail thumbnail(const media::PhotoAsset& photo);
    // Reads the chosen photo again at full screen size, unturned, off the main thread, and shows
    // it; `done` hears whether it could be read (none, or one that cannot be read, is shown as
    // nothing). A later reading replaces one still under way, which then shows nothing.
    void showSelectedPicture(std::function<void(bool readable)> done = nullptr);
    // Whether the chosen photo is being read.
    bool readingPicture() const { return pictureSerial_ != shownSerial_; }
    // Where the photos are read, one after another.
    foundation::SerialQueue& readingQueue() const { return *reading_; }
    // Into the crop mode: false (with the error message) without a photo to crop; false, with
    // nothing said, while the photo is being read.
    bool enterCropMode();
    void cropModeEntered() { displayNow_ = 1; }
    void leaveCropMode();
    void selectAspect(unsigned type);
    // A quarter turn clockwise more (a full turn is none).
    double rotate();
    void zoomChanged();
    void rollMoved(bool raised);
    // The framed square at `kPhotoSide` of `turned` (the chosen photo as turned now) shown
    // at `zoom` with that content size, offset and insets; none (with the error message)
    // when nothing is framed.
    std::optional<graphics::Image> complete(const graphics::Image& turned, double zoom,
                                            graphics::Size contentSize,
                                            graphics::Point contentOffset,
                                            const graphics::EdgeInsets& insets);

    // The list in display order from the albums in the library's order: reversed, the
    // saved photos first and the photo stream second.
    static Albums arrangeAlbums(Albums libraryOrder);
    // The crop of `image` (pixels) for a photo shown at zoom `zoom` with that content size,
    // offset and insets, turned by `rotateValue` degrees first; clipped to the picture.
    static graphics::Rect cropRect(graphics::Size imageSize, double rotateValue, double zoom,
                                   graphics::Size contentSize, graphics::Point contentOffset,
                                   const graphics::EdgeInsets& insets);

    const Albums& albumArray() const { return albumArray_; }
    const Photos& pictureArray() const { return pictureArray_; }
    const std::optional<media::PhotoGroup>& selectedGroup() const { return selectedGroup_; }
    const std::optional<std::string>& selectedGroupName() const { return selectedGroupName_; }
    long selectedImageIndex() const { return selectedImageIndex_; }
    const graphics::Image& selectedFullImage() const { return selectedFullImage_; }
    double rotateValue() const { return rotateValue_; }
    unsigned type() const { return type_; }
    unsigned displayNow() const { return displayNow_; }

  private:
    // The albums holding photos, arranged, with their thumbnails; read off the main
    // thread, delivered on it. Nothing is delivered when the library cannot be read.
    void enumerateAlbums(std::function<void(Albums)> done);
    // The photos of a group, oldest first.
    Photos enumeratePhotos(const media::PhotoGroup& group);
    void checkAlbum();
    void readThumbnails();
    std::shared_ptr<Screen> screen() const { return screen_.lock(); }

    std::shared_ptr<PhotoLibrary> photoLibrary_;
    std::shared_ptr<UsageLogPort> log_;
    std::shared_ptr<CameraOnceMarks> marks_;
    std::weak_ptr<Screen> screen_;
    int imageSide_ = 0;
    Albums albumArray_;
    Photos pictureArray_;
    std::optional<media::PhotoGroup> selectedGroup_;
    std::optional<std::string> selectedGroupName_;
    long selectedImageIndex_ = -1;
    graphics::Image selectedFullImage_;
    std::uint64_t pictureSerial_ = 0;
    std::uint64_t shownSerial_ = 0;
    // Thumbnails asked for and not read yet (those waiting, in the order asked, and all of them
    // by file); whether a reading runs; the photos (by file) whose thumbnails cannot be read.
    std::vector<media::PhotoAsset> thumbnailsWanted_;
    std::set<std::string> thumbnailsAsked_;
    bool readingThumbnail_ = false;
    std::set<std::string> unreadableThumbnails_;
    double rotateValue_ = 0;
    std::shared_ptr<foundation::SerialQueue> reading_;
    unsigned type_ = 0;
    unsigned displayNow_ = 0;
};

/*
 * Keeps the state behind the camera roll: the albums, the photos of the chosen one, the chosen
 * index and the picture on show with its rotation. It tells a weakly held screen when to redraw or
 * move, so start must give it that screen first. Album lists are read on a global queue,
 * thumbnails and large pictures on one serial queue, and their results are stored on the main
 * queue. Cropping works on the picture and rotation that showSelectedPicture and rotate leave
 * behind.
 */
#include "app/camera/CameraRollFlow.h"

#include <algorithm>
#include <cmath>

#include "app/camera/CameraOnceMarks.h"
#include "app/camera/CameraPorts.h"
#include "app/usage/UsageLogPort.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Json.h"
#include "platform/media/AssetsLibrary.h"

CameraRollFlow::CameraRollFlow(const CameraPorts& ports)
    : photoLibrary_(ports.photoLibrary),
      log_(ports.log),
      marks_(ports.marks),
      reading_(std::make_shared<foundation::SerialQueue>("album reading")) {}

void CameraRollFlow::start(std::weak_ptr<Screen> screen, int imageSide) {
    screen_ = std::move(screen);
    imageSide_ = imageSide;
    rotateValue_ = 0;
    type_ = 0;
    displayNow_ = 0;
}

// The chosen index is not reset; showSelectedPicture and updateCameraRoll check it against the
// photo list before using it.
void CameraRollFlow::clear() {
    unreadableThumbnails_.clear();
    albumArray_.clear();
    pictureArray_.clear();
    selectedGroup_.reset();
    selectedGroupName_.reset();
    selectedFullImage_ = graphics::Image();
}

// MARK: - Albums

CameraRollFlow::Albums CameraRollFlow::arrangeAlbums(Albums albums) {
    // Example: Trip, Stream, Saved, Pets is reversed to Pets, Saved, Stream, Trip; the saved
    // photos then go first and the photo stream second, giving Saved, Stream, Pets, Trip.
    std::reverse(albums.begin(), albums.end());
    for (std::size_t i = 0; i < albums.size(); ++i) {
        if (albums[i].group.type == media::kPhotoGroupSavedPhotos) {
            // Rotating, unlike swapping, keeps the other albums in order.
            if (i != 0)
                std::rotate(albums.begin(), albums.begin() + long(i), albums.begin() + long(i) + 1);
            break;
        }
    }
    for (std::size_t i = albums.size(); i-- > 0;) {
        if (albums[i].group.type == media::kPhotoGroupPhotoStream) {
            AlbumEntry stream = std::move(albums[i]);
            albums.erase(albums.begin() + long(i));
            // When the stream is the only album, the list is empty after the erase and the
            // position must be 0, not 1.
            albums.insert(albums.begin() + long(std::min<std::size_t>(1, albums.size())),
                          std::move(stream));
            break;
        }
    }
    return albums;
}

void CameraRollFlow::enumerateAlbums(std::function<void(Albums)> done) {
    auto library = photoLibrary_->library();
    if (!library)
        return;
    std::weak_ptr<CameraRollFlow> weak = weak_from_this();
    // Two readings may overlap (the first appearance starts both builds); each ends on
    // the main queue, where the photos of the chosen album are read at once, so either
    // order leaves the same lists.
    foundation::dispatch::global([weak, library, done = std::move(done)] {
        foundation::Error error;
        const auto groups = library->groups(media::kPhotoGroupAll, &error);
        // Without access nothing changes.
        if (!error.domain.empty())
            return;
        Albums albums;
        for (const auto& group : groups) {
            // Empty albums are left out here, before the order is decided.
            if (group.assetCount > 0)
                albums.push_back({group, group.name, {}});
        }
        albums = arrangeAlbums(std::move(albums));
        // The cover is the album's last photo, the one also chosen when the album opens. If it
        // cannot be read, the cover stays empty.
        for (auto& album : albums) {
            const auto photos = library->assets(album.group);
            if (!photos.empty())
                album.thumb = library->thumbnail(photos.back()).value_or(graphics::Image());
        }
        // The list is handed over on the main queue, and only while the flow still exists.
        foundation::dispatch::main([weak, done, albums = std::move(albums)]() mutable {
            if (weak.lock())
                done(std::move(albums));
        });
    });
}

CameraRollFlow::Photos CameraRollFlow::enumeratePhotos(const media::PhotoGroup& group) {
    auto library = photoLibrary_->library();
    return library ? library->assets(group) : Photos();
}

void CameraRollFlow::openCameraRoll() {
    std::weak_ptr<CameraRollFlow> weak = weak_from_this();
    enumerateAlbums([weak](Albums albums) {
        auto self = weak.lock();
        auto screen = self ? self->screen() : nullptr;
        // With no albums, the lists and the selection stay as they were.
        if (!screen || albums.empty())
            return;
        self->albumArray_ = std::move(albums);
        screen->reloadLists();
        self->selectedGroup_ = self->albumArray_.front().group;
        self->selectedGroupName_ = self->albumArray_.front().title;
        self->pictureArray_ = self->enumeratePhotos(*self->selectedGroup_);
        // The last photo is chosen; an empty album gives -1, which showSelectedPicture takes as
        // nothing chosen.
        self->selectedImageIndex_ = long(self->pictureArray_.size()) - 1;
        screen->rollViewToPictureList(false, true);
        if (self->displayNow_ == 1)
            screen->leaveCropMode();
    });
}

void CameraRollFlow::updateCameraRoll() {
    std::weak_ptr<CameraRollFlow> weak = weak_from_this();
    enumerateAlbums([weak](Albums albums) {
        auto self = weak.lock();
        auto screen = self ? self->screen() : nullptr;
        if (!screen)
            return;
        // A photo put right since is read again.
        self->unreadableThumbnails_.clear();
        // The selection goes together with the lists, so no group or index outlives the albums it
        // came from.
        if (albums.empty()) {
            self->albumArray_.clear();
            self->pictureArray_.clear();
            self->selectedGroup_.reset();
            self->selectedGroupName_.reset();
            self->selectedImageIndex_ = -1;
            screen->reloadLists();
            screen->rollViewToAlbumList(false);
            return;
        }
        self->albumArray_ = std::move(albums);
        screen->reloadLists();
        // Must come before selectedGroup_ is dereferenced below; with at least one album it always
        // leaves a group set.
        self->checkAlbum();
        // The photo on show is found again by its URL in the new list.
        const long index = self->selectedImageIndex_;
        // The URL is copied before the list is replaced. The index alone would not do: if two
        // photos before number 5 are deleted, the same photo is now number 3.
        std::optional<std::string> shown;
        if (index >= 0 && index < long(self->pictureArray_.size()))
            shown = self->pictureArray_[std::size_t(index)].url;
        auto photos = self->enumeratePhotos(*self->selectedGroup_);
        // Stays -1 when nothing was shown or the photo is no longer in the album.
        self->selectedImageIndex_ = -1;
        if (shown) {
            for (std::size_t i = 0; i < photos.size(); ++i) {
                if (photos[i].url == *shown) {
                    self->selectedImageIndex_ = long(i);
                    break;
                }
            }
        }
        self->pictureArray_ = std::move(photos);
        // The first reload came before the photos were replaced, so the lists are loaded once
        // more.
        foundation::dispatch::main([weak] {
            auto self = weak.lock();
            if (auto screen = self ? self->screen() : nullptr)
                screen->reloadLists();
        });
    });
}

void CameraRollFlow::watchLibrary() {
    // shared_from_this requires that a shared_ptr already owns the flow.
    photoLibrary_->setDelegate(shared_from_this());
}

void CameraRollFlow::didReloadAssetsLibrary() {
    std::weak_ptr<CameraRollFlow> weak = weak_from_this();
    // Moves the update to the main queue, whichever thread reports the change.
    foundation::dispatch::main([weak] {
        if (auto self = weak.lock())
            self->updateCameraRoll();
    });
}

void CameraRollFlow::checkAlbum() {
    // Albums are matched by title, and the group is taken from the new list. A renamed or deleted
    // album falls back to the first; of two with the same title, the first one wins.
    for (const auto& entry : albumArray_) {
        if (selectedGroupName_ && entry.title == *selectedGroupName_) {
            selectedGroup_ = entry.group;
            return;
        }
    }
    if (albumArray_.empty())
        return;
    selectedGroup_ = albumArray_.front().group;
    selectedGroupName_ = albumArray_.front().title;
}

// MARK: - Choices

void CameraRollFlow::selectAlbum(long row) {
    if (row < 0 || row >= long(albumArray_.size()))
        return;
    const AlbumEntry entry = albumArray_[std::size_t(row)];
    selectedGroup_ = entry.group;
    selectedGroupName_ = entry.title;
    pictureArray_ = enumeratePhotos(entry.group);
    selectedImageIndex_ = long(pictureArray_.size()) - 1;
    if (auto screen = this->screen())
        screen->rollViewToPictureList(true, true);
}

void CameraRollFlow::selectPicture(long index) {
    if (index < 0 || index >= long(pictureArray_.size()))
        return;
    selectedImageIndex_ = index;
    auto screen = this->screen();
    if (!screen)
        return;
    screen->reloadLists();
    std::weak_ptr<CameraRollFlow> weak = weak_from_this();
    // This callback runs only if no newer picture was asked for, so a quick second tap silences
    // the first one's message and move.
    showSelectedPicture([weak](bool readable) {
        auto self = weak.lock();
        auto screen = self ? self->screen() : nullptr;
        if (!screen)
            return;
        // A photo that cannot be read says so when it is tapped.
        if (!readable) {
            screen->showMessageForErrorImage();
            return;
        }
        screen->rollViewToDownScroll();
    });
}

// Answers without waiting. A kept thumbnail comes back at once; an unreadable photo, or no
// library, gives no image and true; otherwise the photo is queued and a default value returned,
// and the screen can ask again after thumbnailsRead.
CameraRollFlow::Thumbnail CameraRollFlow::thumbnail(const media::PhotoAsset& photo) {
    auto library = photoLibrary_->library();
    if (!library)
        return {std::nullopt, true};
    if (auto kept = library->keptThumbnail(photo))
        return {kept, false};
    if (unreadableThumbnails_.count(photo.file.string()))
        return {std::nullopt, true};
    // The insert succeeds only for a photo not yet waiting, so a cell drawn again does not queue
    // it twice.
    if (thumbnailsAsked_.insert(photo.file.string()).second)
        thumbnailsWanted_.push_back(photo);
    readThumbnails();
    return {};
}

void CameraRollFlow::readThumbnails() {
    auto library = photoLibrary_->library();
    if (readingThumbnail_ || thumbnailsWanted_.empty() || !library)
        return;
    readingThumbnail_ = true;
    const media::PhotoAsset photo = thumbnailsWanted_.front();
    thumbnailsWanted_.erase(thumbnailsWanted_.begin());
    std::weak_ptr<CameraRollFlow> weak = weak_from_this();
    // One at a time, so that a photo tapped meanwhile is read next rather than after the rest
    // of the grid. The task holds the queue: a screen that goes does not wait for it.
    reading_->async([weak, library, photo, queue = reading_] {
        if (weak.expired())
            return;
        // Only success or failure is carried back; the next call to thumbnail looks for the image
        // with keptThumbnail.
        const bool readable = library->thumbnail(photo).has_value();
        foundation::dispatch::main([weak, file = photo.file.string(), readable] {
            auto self = weak.lock();
            if (!self)
                return;
            // Must be cleared before readThumbnails is called again below, or that call would
            // return at once and the rest would stay waiting.
            self->readingThumbnail_ = false;
            self->thumbnailsAsked_.erase(file);
            if (!readable)
                self->unreadableThumbnails_.insert(file);
            if (auto screen = self->screen())
                screen->thumbnailsRead();
            self->readThumbnails();
        });
    });
}

void CameraRollFlow::showSelectedPicture(std::function<void(bool readable)> done) {
    // Each request takes a new number, and a result with an older one is dropped. If photo A has 4
    // and B is asked for as 5, A's late result finds 5 and changes nothing.
    const std::uint64_t serial = ++pictureSerial_;
    rotateValue_ = 0;
    auto library = photoLibrary_->library();
    const bool chosen =
        selectedImageIndex_ >= 0 && selectedImageIndex_ < long(pictureArray_.size());
    // What was shown is not cropped while another photo is read.
    selectedFullImage_ = graphics::Image();
    std::weak_ptr<CameraRollFlow> weak = weak_from_this();
    auto show = [weak, serial, done = std::move(done)](graphics::Image image) {
        auto self = weak.lock();
        if (!self || serial != self->pictureSerial_)
            return;
        // While this differs from pictureSerial_, the latest request has not been answered yet.
        self->shownSerial_ = serial;
        self->selectedFullImage_ = std::move(image);
        self->rotateValue_ = 0;
        if (auto screen = self->screen())
            screen->showPicture(self->selectedFullImage_);
        if (done)
            done(!self->selectedFullImage_.empty());
    };
    // With nothing to read, show runs before this method returns, and the callback gets false.
    if (!chosen || !library) {
        show(graphics::Image());
        return;
    }
    // A photo that cannot be read shows as nothing: it has no size.
    reading_->async([library, asset = pictureArray_[std::size_t(selectedImageIndex_)],
                     side = imageSide_, show = std::move(show), queue = reading_] {
        // The task works on its own copies of the photo and the size, so it never touches the
        // flow's state off the main queue.
        auto image = library->fullScreenImage(asset, side).value_or(graphics::Image());
        foundation::dispatch::main(
            [show, image = std::move(image)]() mutable { show(std::move(image)); });
    });
}

// MARK: - Crop

bool CameraRollFlow::enterCropMode() {
    // Must precede the check below: the picture is emptied while another is read, and a photo
    // still loading would be reported as an error.
    if (readingPicture())
        return false;
    if (selectedFullImage_.empty()) {
        if (auto screen = this->screen())
            screen->showMessageForErrorImage();
        return false;
    }
    log_->stamp(UsageEvent::CameraRollCropEntered, Json());
    return true;
}

void CameraRollFlow::leaveCropMode() {
    displayNow_ = 0;
    log_->stamp(UsageEvent::CameraRollCropLeft, Json());
}

void CameraRollFlow::selectAspect(unsigned type) {
    type_ = type;
    // Reading the picture again also sets the rotation back to 0, so a new aspect starts unturned.
    showSelectedPicture();
}

double CameraRollFlow::rotate() {
    rotateValue_ += 90;
    // The angle runs through 0, 90, 180 and 270 only; cropRect relies on these exact values.
    if (rotateValue_ >= 360)
        rotateValue_ = 0;
    log_->stamp(UsageEvent::EditorRotateTapped, Json());
    return rotateValue_;
}

void CameraRollFlow::zoomChanged() {
    // markOnce returns whether the key was already marked, so only the first zoom is stamped.
    if (!marks_->markOnce(kZoomStampKey))
        log_->stamp(UsageEvent::CameraRollFirstZoom, Json());
}

void CameraRollFlow::rollMoved(bool raised) {
    log_->stamp(UsageEvent::CameraRollToggled, Json{{"cameraroll_onoff", raised ? "1" : "0"}});
}

graphics::Rect CameraRollFlow::cropRect(graphics::Size imageSize, double rotateValue, double zoom,
                                        graphics::Size contentSize, graphics::Point contentOffset,
                                        const graphics::EdgeInsets& insets) {
    double w = imageSize.width, h = imageSize.height;
    // A quarter turn swaps the sides, so the result is measured in the turned picture.
    if (rotateValue == 90 || rotateValue == 270)
        std::swap(w, h);
    // These values are divisors below; an empty rectangle tells complete that there is nothing to
    // cut.
    if (w <= 0 || h <= 0 || zoom <= 0 || contentSize.width <= 0 || contentSize.height <= 0)
        return {};
    // The inset is added because the frame's edge lies that far inside the bounds. For a picture
    // 1000 by 800 at zoom 2, content 640 by 512, offset (100, 50) and no insets, x is 100 / 0.64,
    // rounded to 156, y is 78 and the side is 400.
    const double x = (contentOffset.x + insets.left) / (contentSize.width / w);
    const double y = (contentOffset.y + insets.top) / (contentSize.height / h);
    const double side = std::min(w / zoom, h / zoom);
    // The cut never reaches outside the picture.
    const double x0 = std::clamp(std::round(x), 0.0, w), y0 = std::clamp(std::round(y), 0.0, h);
    // The far edge is taken from the unrounded x and clamped by itself, so a frame partly outside
    // gives a smaller cut.
    const double x1 = std::clamp(std::round(x + side), 0.0, w);
    const double y1 = std::clamp(std::round(y + side), 0.0, h);
    if (x1 <= x0 || y1 <= y0)
        return {};
    return {x0, y0, x1 - x0, y1 - y0};
}

std::optional<graphics::Image> CameraRollFlow::complete(const graphics::Image& turned, double zoom,
                                                        graphics::Size contentSize,
                                                        graphics::Point contentOffset,
                                                        const graphics::EdgeInsets& insets) {
    // The size passed is that of the unturned picture, as cropRect swaps the sides itself, while
    // the cut is made from turned. So turned has to be this picture rotated by rotateValue_.
    const auto rect =
        cropRect(selectedFullImage_.size(), rotateValue_, zoom, contentSize, contentOffset, insets);
    const auto cut =
        rect.width() > 0 && rect.height() > 0
            ? turned.cropped(int(rect.x()), int(rect.y()), int(rect.width()), int(rect.height()))
            : graphics::Image();
    // Nothing framed: the editor would get a blank photo.
    if (cut.empty()) {
        if (auto screen = this->screen())
            screen->showMessageForErrorImage();
        return std::nullopt;
    }
    // Reached only with a real cut, so a failed choice is not counted.
    log_->stamp(UsageEvent::CameraRollPhotoChosen, Json());
    return cut.resized(kPhotoSide, kPhotoSide);
}

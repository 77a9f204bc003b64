/*
 * Lets a person choose a photo from the library, through a list of albums or the grid of one, and
 * hands the result to a delegate. A pick is read on a background queue and comes back to the main
 * one, where it either finishes at once or, with editing, opens a crop step laid over the picker.
 * The content (thumbnails, list or grid, observers) is built when the view loads, released when it
 * disappears and built again on the next appearance; thumbnails_ being set means it exists. album_
 * decides between grid and list, and pickSerial_ tells a current read from one let go.
 */
#include "platform/ui/ImagePickerController.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/Shared.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/ImagePickerAlbumList.h"
#include "platform/ui/ImagePickerCropViewController.h"
#include "platform/ui/ImagePickerPhotoGrid.h"
#include "platform/ui/ImagePickerThumbnails.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/TableView.h"

namespace ui {

// The default for a delegate that does not override it does the same as pressCancel does without a
// delegate.
void ImagePickerControllerDelegate::imagePickerControllerDidCancel(ImagePickerController& picker) {
    picker.dismissViewControllerAnimated(true);
}

ImagePickerController::ImagePickerController()
    : SheetViewController("Photos", "Cancel", std::nullopt) {}

bool ImagePickerController::isSourceTypeAvailable(ImagePickerControllerSourceType sourceType) {
    // The application takes pictures through its own camera screen, not through the picker.
    return sourceType != ImagePickerControllerSourceType::Camera;
}

// Builds the list afresh from the library on each call. For the saved photos source, groups of
// other types are left out. The cover is the last asset of the group, so this counts on the
// library giving the newest last.
std::vector<ImagePickerAlbum> ImagePickerController::albums() const {
    auto& library = media::PhotoLibrary::shared();
    std::vector<ImagePickerAlbum> out;
    for (const auto& group : library.groups(media::kPhotoGroupAll)) {
        if (sourceType_ == ImagePickerControllerSourceType::SavedPhotosAlbum &&
            group.type != media::kPhotoGroupSavedPhotos)
            continue;
        auto photos = library.assets(group.name);
        ImagePickerAlbum album{group.name, photos.size(), std::nullopt};
        if (!photos.empty())
            album.cover = photos.back();
        out.push_back(std::move(album));
    }
    return out;
}

// The order depends on the state: with an album open it is the library's own, otherwise newest
// first. pickAssetAtIndex counts into this result, so the same index can mean another photo once
// an album is opened or left.
std::vector<media::PhotoAsset> ImagePickerController::assets() const {
    auto& library = media::PhotoLibrary::shared();
    if (album_)
        return library.assets(*album_);
    std::vector<media::PhotoAsset> all;
    if (sourceType_ == ImagePickerControllerSourceType::SavedPhotosAlbum) {
        all = library.assets(media::PhotoLibrary::kSavedPhotosName);
    } else {
        for (const auto& group : library.groups(media::kPhotoGroupAll)) {
            auto more = library.assets(group.name);
            all.insert(all.end(), more.begin(), more.end());
        }
    }
    // Stable, so that photos with equal dates keep the order in which their groups were read.
    std::stable_sort(all.begin(), all.end(),
                     [](const media::PhotoAsset& a, const media::PhotoAsset& b) {
                         return a.creationDate > b.creationDate;
                     });
    return all;
}

std::string ImagePickerController::unreadablePhotoMessage(const std::string& reason) {
    if (reason.empty())
        return kUnreadablePhotoMessage;
    std::string message = kUnreadablePhotoMessage;
    // Takes off the constant's last character, which has to be its full stop, to make room for the
    // reason: "X." with the reason "cut short" becomes "X: cut short.". The constant must not be
    // empty.
    message.pop_back();
    return message + ": " + reason + ".";
}

namespace {

// Why a photo cannot be read, as its picture says; empty when it does not.
std::string reasonOf(const foundation::Error& error) {
    return foundation::json::string(error.userInfo(), media::kPhotoLibraryFailureReasonKey);
}

// A photo of the library, read a part at a time for the editing step.
class LibraryPhoto final : public ImagePickerCropViewController::Source {
  public:
    // Shares ownership of the library and holds its own copy of the asset, so the crop step can go
    // on reading parts without the picker.
    LibraryPhoto(std::shared_ptr<media::PhotoLibrary> library, media::PhotoAsset asset)
        : library_(std::move(library)), asset_(std::move(asset)) {}
    // The rectangle's numbers are cut to whole pixels towards zero, so 12.9 becomes 12. `failure`
    // may be null, and is written only when no image came back; it is then empty if the library
    // gave no reason.
    std::optional<graphics::Image> part(const Rect& rect, int atLeast,
                                        std::string* failure) override {
        foundation::Error error;
        auto image = library_->imagePart(
            asset_, {int(rect.x()), int(rect.y()), int(rect.width()), int(rect.height())}, atLeast,
            &error);
        if (!image && failure)
            *failure = reasonOf(error);
        return image;
    }

  private:
    const std::shared_ptr<media::PhotoLibrary> library_;
    const media::PhotoAsset asset_;
};

}  // namespace

// What was read of a picked photo: with editing, its size and the copy the step shows; without,
// the whole photo; or why it cannot be read.
struct ImagePickerController::PickedPhoto {
    // Set only for a read begun with editing, which is how pickRead knows that the image beside it
    // is a reduced copy.
    std::optional<graphics::PixelSize> size;
    std::optional<graphics::Image> image;
    foundation::Error error;
};

ImagePickerController::~ImagePickerController() = default;

bool ImagePickerController::pickAssetAtIndex(std::size_t index) {
    const auto all = assets();
    return index < all.size() && pickAsset(all[index]);
}

// Returns false while an earlier pick is still being read. True means only that reading has begun:
// a failure shows up later, in pickRead.
bool ImagePickerController::pickAsset(const media::PhotoAsset& asset) {
    if (picking_.working())
        return false;
    picking_.begin();
    const std::uint64_t serial = ++pickSerial_;
    // The settings are taken before the work leaves for the background queue, which then uses
    // copies and does not touch the picker's members. The picker itself is held weakly, so a long
    // read does not keep it alive.
    const bool editing = allowsEditing_;
    const auto bounds = ImagePickerCropViewController::shownCopyBounds();
    std::weak_ptr<ViewController> weakSelf = self<ViewController>();
    auto library = foundation::Shared<media::PhotoLibrary>::pointer();
    foundation::dispatch::global([weakSelf, library, asset, editing, bounds, serial] {
        // Spares the read when the picker went away before its turn on the queue.
        if (weakSelf.expired())
            return;
        PickedPhoto picked;
        if (editing) {
            // What the step shows: the whole photo is never read for it.
            picked.size = library->pixelSize(asset, &picked.error);
            // Without a size there is nothing to crop against, so the copy is not tried and the
            // error of the size read is the one reported.
            if (picked.size)
                picked.image = library->scaledImage(asset, bounds.shorterSide, bounds.longerSide,
                                                    &picked.error);
        } else {
            picked.image = library->fullImage(asset, &picked.error);
        }
        foundation::dispatch::main([weakSelf, asset, serial, picked = std::move(picked)] {
            auto me = std::dynamic_pointer_cast<ImagePickerController>(weakSelf.lock());
            // A pick begun with serial 5 is dropped here if pressCancel has raised the counter to
            // 6 meanwhile. Without the check a cancelled photo would still reach the delegate.
            if (!me || serial != me->pickSerial_)
                return;
            me->pickRead(asset, picked);
        });
    });
    return true;
}

void ImagePickerController::pickRead(const media::PhotoAsset& asset, PickedPhoto picked) {
    // Ended before any of the returns below, so a failed read also leaves the picker ready for
    // another pick.
    picking_.end();
    if (!picked.image || picked.image->empty()) {
        // A picture that begins as one but cannot be decoded (cut short, damaged, or made to
        // hold a decoder) says so.
        ProgressOverlay::showErrorWithStatus(unreadablePhotoMessage(reasonOf(picked.error)));
        return;
    }
    if (allowsEditing_ && picked.size) {
        openCropStep(asset, picked.size->width, picked.size->height, *picked.image);
        return;
    }
    ImagePickerInfo info;
    info.referenceURL = asset.url;
    info.originalImage = std::move(*picked.image);
    // Measured from the image after it has moved into `info`, as the picked one can no longer be
    // relied on. Nothing was cropped, so a photo of 4000 by 3000 gives the rectangle (0, 0, 4000,
    // 3000).
    info.cropRect = Rect(0, 0, info.originalImage.width(), info.originalImage.height());
    finishPicking(std::move(info));
}

// Lays the crop step over the picker as a child controller. `width` and `height` are the size of
// the whole photo and `shown` is the reduced copy on screen; the chosen part is read from the
// library through LibraryPhoto.
void ImagePickerController::openCropStep(const media::PhotoAsset& asset, int width, int height,
                                         const graphics::Image& shown) {
    closeCropStep();
    auto step = std::make_shared<ImagePickerCropViewController>(
        std::make_shared<LibraryPhoto>(foundation::Shared<media::PhotoLibrary>::pointer(), asset),
        width, height, shown);
    step->setChosenPartMinimumSide(editedImageMinimumSide_);
    std::weak_ptr<ViewController> weakSelf = self<ViewController>();
    step->setChooseHandler(
        [weakSelf, referenceURL = asset.url](const Rect& crop, const graphics::Image& part) {
            auto me = std::dynamic_pointer_cast<ImagePickerController>(weakSelf.lock());
            // Once closeCropStep has emptied cropStep_, a late choice does nothing.
            if (!me || !me->cropStep_)
                return;
            ImagePickerInfo info;
            info.referenceURL = referenceURL;
            // With editing, the original image handed on is the reduced copy the step shows, not
            // the whole photo. It has to be taken before releasePhoto below.
            info.originalImage = me->cropStep_->shownPhoto();
            info.cropRect = crop;
            info.editedImage = part;
            // The delegate takes its part: nothing of the photo is read past the step.
            me->cropStep_->releasePhoto();
            me->finishPicking(std::move(info));
        });
    step->setCancelHandler([weakSelf] {
        if (auto me = std::dynamic_pointer_cast<ImagePickerController>(weakSelf.lock()))
            me->closeCropStep();
    });
    // The order is that of view controller containment: add the child, add its view, then tell it
    // that it has moved. closeCropStep undoes this in reverse.
    addChildViewController(step);
    auto root = view();
    step->view()->setFrame(root->bounds());
    step->view()->setAutoresizingMask(ViewAutoresizingFlexibleWidth |
                                      ViewAutoresizingFlexibleHeight);
    root->addSubview(step->view());
    step->didMoveToParentViewController(self<ViewController>());
    cropStep_ = std::move(step);
}

void ImagePickerController::closeCropStep() {
    // Moving the member out empties it first, so a repeated call returns at once. The local
    // pointer keeps the step alive until the end, which matters when its own cancel handler led
    // here.
    auto step = std::move(cropStep_);
    if (!step)
        return;
    step->willMoveToParentViewController(nullptr);
    step->view()->removeFromSuperview();
    step->removeFromParentViewController();
}

// Only reports the result and dismisses nothing; with no delegate set, the call has no effect.
void ImagePickerController::finishPicking(ImagePickerInfo info) {
    // The step stays up with the picker: the delegate takes both away.
    if (auto d = delegate())
        d->imagePickerController(*this, info);
}

// Keys matter only while the crop step is open; otherwise they are reported as not handled.
bool ImagePickerController::keyPressed(Keyboard::Key key, unsigned modifiers) {
    return cropStep_ && cropStep_->keyPressed(key, modifiers);
}

void ImagePickerController::pressCancel() {
    // A pick being read is let go.
    ++pickSerial_;
    picking_.end();
    if (auto d = delegate()) {
        d->imagePickerControllerDidCancel(*this);
    } else {
        dismissViewControllerAnimated(true);
    }
}

bool ImagePickerController::readingThumbnails() const {
    return thumbnails_ && thumbnails_->reading();
}

void ImagePickerController::viewDidLoad() {
    SheetViewController::viewDidLoad();
    auto back = Button::buttonWithType(ButtonType::System);
    back->setFrame(Rect(8, 0, 88, kBarHeight));
    back->titleLabel()->setFont(graphics::Font::systemFont(17));
    back->setTitle(kAlbumsTitle, ControlStateNormal);
    back->setAccessibilityLabel("Back");
    std::weak_ptr<ViewController> weakSelf = self<ViewController>();
    back->addEventHandler(
        [weakSelf](Control&) {
            if (auto me = std::dynamic_pointer_cast<ImagePickerController>(weakSelf.lock()))
                me->showAlbumList();
        },
        ControlEventTouchUpInside);
    back->setHidden(true);
    // Put beside the Cancel button so that both share the bar's coordinates, on which
    // placeBarButtons relies.
    cancelButton()->superview()->addSubview(back);
    // Stored before showContent, which ends in placeBarButtons and uses back_ there.
    back_ = std::move(back);
    showContent();
}

void ImagePickerController::viewWillAppear(bool animated) {
    SheetViewController::viewWillAppear(animated);
    // On the first appearance viewDidLoad has already built the content; this is for a picker
    // presented again after viewDidDisappear released it.
    if (!thumbnails_)
        showContent();
}

void ImagePickerController::viewDidDisappear(bool animated) {
    SheetViewController::viewDidDisappear(animated);
    // The thumbnails go with the picker, though its owner may keep it to present again.
    releaseContent();
}

void ImagePickerController::showContent() {
    // Starts from nothing, so calling it twice leaves neither a second list or grid nor doubled
    // observers.
    releaseContent();
    const Rect area = contentView()->bounds();
    // A few screens of thumbnails: the one shown and about one each way.
    const double side = std::max(1.0, area.width() / kColumns);
    // One row more than fits, since a scrolled grid can show part of a row at both ends. With 4
    // columns in an area of 320 by 460 the side is 80, which gives ceil(5.75) + 1 = 7 rows, 28
    // thumbnails a screen and room for 84.
    const std::size_t onAScreen =
        std::size_t(kColumns) * std::size_t(std::ceil(area.height() / side) + 1);
    thumbnails_ =
        std::make_shared<ImagePickerThumbnails>(3 * onAScreen * ImagePickerThumbnails::kBytesEach);
    std::weak_ptr<ViewController> weakSelf = self<ViewController>();
    // Holds the picker weakly: the picker owns the thumbnails, and a strong pointer in their
    // handler would keep both alive for good.
    thumbnails_->setReadHandler([weakSelf](const media::PhotoAsset& asset) {
        if (auto me = std::dynamic_pointer_cast<ImagePickerController>(weakSelf.lock()))
            me->thumbnailRead(asset);
    });
    const auto reload = [weakSelf](const foundation::Notification&) {
        if (auto me = std::dynamic_pointer_cast<ImagePickerController>(weakSelf.lock()))
            me->reloadContent();
    };
    auto& center = foundation::NotificationCenter::defaultCenter();
    libraryChanged_ = center.observe(media::kPhotoLibraryChangedNotification, nullptr, reload);
    becameActive_ =
        center.observe(foundation::kApplicationDidBecomeActiveNotification, nullptr, reload);
    // The camera's own album alone for the saved photos; else the album last opened, when it
    // is still there, or the list.
    std::optional<std::string> open;
    if (sourceType_ == ImagePickerControllerSourceType::SavedPhotosAlbum)
        open = media::PhotoLibrary::kSavedPhotosName;
    else
        open = foundation::UserDefaults::standard().stringForKey(kLastAlbumKey);
    // openAlbum refuses a name the library no longer has. Falling back to the list then also
    // clears the remembered name, except for the saved photos source, which does not use it.
    if (!open || !openAlbum(*open))
        showAlbumList();
}

void ImagePickerController::releaseContent() {
    libraryChanged_.reset();
    becameActive_.reset();
    // Emptied explicitly before the pointer is dropped, because the list and the grid were given
    // the same store and may still share it. album_ stays as it was; showContent decides anew what
    // to open.
    if (thumbnails_)
        thumbnails_->releaseAll();
    thumbnails_.reset();
    if (list_)
        list_->view()->removeFromSuperview();
    if (grid_)
        grid_->view()->removeFromSuperview();
    list_.reset();
    grid_.reset();
}

bool ImagePickerController::openAlbum(const std::string& name) {
    // Loading the view runs viewDidLoad and so builds the content this needs. After
    // viewDidDisappear the view may be loaded without content, and the call then returns false.
    if (!isViewLoaded())
        view();
    if (!thumbnails_ || !hasAlbum(name))
        return false;
    // Remembered for the next time the content is built; the saved photos source has one fixed
    // album and leaves the key alone.
    if (sourceType_ != ImagePickerControllerSourceType::SavedPhotosAlbum)
        foundation::UserDefaults::standard().setObject(Json(name), kLastAlbumKey);
    showGrid(name, true);
    return true;
}

// Makes the grid the only content, reusing one already there so that a reload just replaces its
// photos. openAlbum passes `toEnd` as true, reloadContent as false.
void ImagePickerController::showGrid(const std::string& album, bool toEnd) {
    if (!thumbnails_)
        return;
    album_ = album;
    if (list_)
        list_->view()->removeFromSuperview();
    // This may run inside the list's own tap handler; the list holds itself and a copy of the name
    // until that returns.
    list_.reset();
    if (!grid_) {
        std::weak_ptr<ViewController> weakSelf = self<ViewController>();
        grid_ = ImagePickerPhotoGrid::make(
            contentView()->bounds(), thumbnails_, [weakSelf](const media::PhotoAsset& asset) {
                if (auto me = std::dynamic_pointer_cast<ImagePickerController>(weakSelf.lock()))
                    me->pickAsset(asset);
            });
        contentView()->addSubview(grid_->view());
    }
    grid_->showPhotos(media::PhotoLibrary::shared().assets(album), toEnd);
    titleLabel()->setText(album);
    placeBarButtons();
}

void ImagePickerController::showAlbumList() {
    if (!thumbnails_)
        return;
    // Cleared before placeBarButtons, which reads it to place the buttons. Forgetting the stored
    // name as well means that going back to the list also makes the list the next starting point.
    album_.reset();
    if (sourceType_ != ImagePickerControllerSourceType::SavedPhotosAlbum)
        foundation::UserDefaults::standard().removeObjectForKey(kLastAlbumKey);
    if (grid_)
        grid_->view()->removeFromSuperview();
    grid_.reset();
    if (!list_) {
        std::weak_ptr<ViewController> weakSelf = self<ViewController>();
        list_ = ImagePickerAlbumList::make(
            contentView()->bounds(), thumbnails_, [weakSelf](const std::string& album) {
                if (auto me = std::dynamic_pointer_cast<ImagePickerController>(weakSelf.lock()))
                    me->openAlbum(album);
            });
        contentView()->addSubview(list_->view());
    }
    list_->showAlbums(albums());
    titleLabel()->setText("Photos");
    placeBarButtons();
}

void ImagePickerController::placeBarButtons() {
    // In an album the way back takes the left of the bar and Cancel moves to the right, as the
    // platform's picker has them; the saved photos, one album alone, have no way back.
    const bool inAlbum = album_ && sourceType_ != ImagePickerControllerSourceType::SavedPhotosAlbum;
    back_->setHidden(!inAlbum);
    auto cancel = cancelButton();
    const double width = cancel->superview()->bounds().width();
    // In a bar 320 wide Cancel sits at 320 - 80 = 240 and ends at 312, leaving the same 8 at the
    // right that it has at the left in the list. The flexible left margin keeps it there when the
    // width changes.
    cancel->setFrame(Rect(inAlbum ? width - 80 : 8, 0, 72, kBarHeight));
    cancel->setAutoresizingMask(inAlbum ? ViewAutoresizingFlexibleLeftMargin
                                        : ViewAutoresizingNone);
}

// Runs when the library changes or the application becomes active, and refreshes whichever of the
// two screens is up.
void ImagePickerController::reloadContent() {
    if (!thumbnails_)
        return;
    if (!album_) {
        showAlbumList();
        return;
    }
    // An album removed while its grid shows leaves the list.
    if (!hasAlbum(*album_)) {
        showAlbumList();
        return;
    }
    showGrid(*album_, false);
}

// For the saved photos source the name alone is not enough: the group must also be of the saved
// photos type, as in albums().
bool ImagePickerController::hasAlbum(const std::string& name) const {
    const auto groups = media::PhotoLibrary::shared().groups(media::kPhotoGroupAll);
    return std::any_of(groups.begin(), groups.end(), [&](const media::PhotoGroup& group) {
        return group.name == name &&
               (sourceType_ != ImagePickerControllerSourceType::SavedPhotosAlbum ||
                group.type == media::kPhotoGroupSavedPhotos);
    });
}

// showGrid and showAlbumList each drop the other's view, so at most one of the two is there to be
// told.
void ImagePickerController::thumbnailRead(const media::PhotoAsset& asset) {
    if (grid_)
        grid_->thumbnailRead(asset);
    if (list_)
        list_->thumbnailRead(asset);
}

}  // namespace ui

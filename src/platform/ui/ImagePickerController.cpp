#include "platform/ui/ImagePickerController.h"

#include <algorithm>
#include <string>

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Shared.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImagePickerCropViewController.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/ScrollView.h"

namespace ui {

void ImagePickerControllerDelegate::imagePickerControllerDidCancel(ImagePickerController& picker) {
    picker.dismissViewControllerAnimated(true);
}

ImagePickerController::ImagePickerController()
    : SheetViewController("Photos", "Cancel", std::nullopt) {}

bool ImagePickerController::isSourceTypeAvailable(ImagePickerControllerSourceType sourceType) {
    // The application takes pictures through its own camera screen, not through the picker.
    return sourceType != ImagePickerControllerSourceType::Camera;
}

std::vector<media::PhotoAsset> ImagePickerController::assets() const {
    auto& library = media::PhotoLibrary::shared();
    std::vector<media::PhotoAsset> all;
    if (sourceType_ == ImagePickerControllerSourceType::SavedPhotosAlbum) {
        all = library.assets(media::PhotoLibrary::kSavedPhotosName);
    } else {
        for (const auto& group : library.groups(media::kPhotoGroupAll)) {
            auto more = library.assets(group.name);
            all.insert(all.end(), more.begin(), more.end());
        }
    }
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
    LibraryPhoto(std::shared_ptr<media::PhotoLibrary> library, media::PhotoAsset asset)
        : library_(std::move(library)), asset_(std::move(asset)) {}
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
    std::optional<graphics::PixelSize> size;
    std::optional<graphics::Image> image;
    foundation::Error error;
};

ImagePickerController::~ImagePickerController() = default;

bool ImagePickerController::pickAssetAtIndex(std::size_t index) {
    const auto all = assets();
    return index < all.size() && pickAsset(all[index]);
}

bool ImagePickerController::pickAsset(const media::PhotoAsset& asset) {
    if (picking_.working())
        return false;
    picking_.begin();
    const std::uint64_t serial = ++pickSerial_;
    const bool editing = allowsEditing_;
    const auto bounds = ImagePickerCropViewController::shownCopyBounds();
    std::weak_ptr<ViewController> weakSelf = self<ViewController>();
    auto library = foundation::Shared<media::PhotoLibrary>::pointer();
    foundation::dispatch::global([weakSelf, library, asset, editing, bounds, serial] {
        if (weakSelf.expired())
            return;
        PickedPhoto picked;
        if (editing) {
            // What the step shows: the whole photo is never read for it.
            picked.size = library->pixelSize(asset, &picked.error);
            if (picked.size)
                picked.image = library->scaledImage(asset, bounds.shorterSide, bounds.longerSide,
                                                    &picked.error);
        } else {
            picked.image = library->fullImage(asset, &picked.error);
        }
        foundation::dispatch::main([weakSelf, asset, serial, picked = std::move(picked)] {
            auto me = std::dynamic_pointer_cast<ImagePickerController>(weakSelf.lock());
            if (!me || serial != me->pickSerial_)
                return;
            me->pickRead(asset, picked);
        });
    });
    return true;
}

void ImagePickerController::pickRead(const media::PhotoAsset& asset, PickedPhoto picked) {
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
    info.cropRect = Rect(0, 0, info.originalImage.width(), info.originalImage.height());
    finishPicking(std::move(info));
}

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
            if (!me || !me->cropStep_)
                return;
            ImagePickerInfo info;
            info.referenceURL = referenceURL;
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
    auto step = std::move(cropStep_);
    if (!step)
        return;
    step->willMoveToParentViewController(nullptr);
    step->view()->removeFromSuperview();
    step->removeFromParentViewController();
}

void ImagePickerController::finishPicking(ImagePickerInfo info) {
    // The step stays up with the picker: the delegate takes both away.
    if (auto d = delegate())
        d->imagePickerController(*this, info);
}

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

void ImagePickerController::viewDidLoad() {
    SheetViewController::viewDidLoad();
    const Rect area = contentView()->bounds();
    const double cell = area.width() / kColumns;
    const auto all = assets();
    // The grid scrolls: an album holds more photos than a screen shows.
    auto grid = std::make_shared<ScrollView>(area);
    const std::size_t rows = (all.size() + kColumns - 1) / kColumns;
    grid->setContentSize({area.width(), double(rows) * cell});
    contentView()->addSubview(grid);
    auto& library = media::PhotoLibrary::shared();
    std::weak_ptr<ViewController> weakSelf = self<ViewController>();
    std::vector<std::pair<std::weak_ptr<Button>, media::PhotoAsset>> unread;
    for (std::size_t i = 0; i < all.size(); ++i) {
        auto button = std::make_shared<Button>(
            Rect((i % kColumns) * cell + 1, (i / kColumns) * cell + 1, cell - 2, cell - 2));
        button->setAccessibilityLabel("Photo " + std::to_string(i + 1));
        if (auto thumb = library.keptThumbnail(all[i])) {
            button->setImage(*thumb, ControlStateNormal);
        } else {
            // A light cell until its picture has been read.
            button->setBackgroundColor(graphics::Color::white(0.9));
            unread.emplace_back(button, all[i]);
        }
        const media::PhotoAsset asset = all[i];
        button->addEventHandler(
            [weakSelf, asset](Control&) {
                if (auto me = std::dynamic_pointer_cast<ImagePickerController>(weakSelf.lock()))
                    me->pickAsset(asset);
            },
            ControlEventTouchUpInside);
        grid->addSubview(button);
    }
    readThumbnails(std::move(unread));
}

void ImagePickerController::readThumbnails(
    std::vector<std::pair<std::weak_ptr<Button>, media::PhotoAsset>> cells) {
    if (cells.empty())
        return;
    thumbnailsPending_ += int(cells.size());
    std::weak_ptr<ViewController> weakSelf = self<ViewController>();
    auto library = foundation::Shared<media::PhotoLibrary>::pointer();
    // One after another, in the grid's order; a picker that has gone stops the reading.
    foundation::dispatch::global([weakSelf, library, cells = std::move(cells)] {
        for (const auto& [cell, asset] : cells) {
            if (weakSelf.expired())
                return;
            auto thumb = library->thumbnail(asset);
            foundation::dispatch::main([weakSelf, cell = cell, thumb = std::move(thumb)] {
                auto me = std::dynamic_pointer_cast<ImagePickerController>(weakSelf.lock());
                if (!me)
                    return;
                --me->thumbnailsPending_;
                auto button = cell.lock();
                if (!button)
                    return;
                if (thumb) {
                    button->setImage(*thumb, ControlStateNormal);
                    button->setBackgroundColor(std::nullopt);
                } else {  // a photo that cannot be read: a cell of its own, not a hole
                    button->setBackgroundColor(graphics::Color::white(0.75));
                }
            });
        }
    });
}

}  // namespace ui

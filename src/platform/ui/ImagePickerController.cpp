#include "platform/ui/ImagePickerController.h"

#include <algorithm>
#include <string>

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

bool ImagePickerController::pickAssetAtIndex(std::size_t index) {
    const auto all = assets();
    return index < all.size() && pickAsset(all[index]);
}

bool ImagePickerController::pickAsset(const media::PhotoAsset& asset) {
    auto image = media::PhotoLibrary::shared().fullImage(asset);
    if (!image || image->width() <= 0 || image->height() <= 0) {
        // A picture that begins as one but cannot be decoded (cut short, damaged) says so.
        ProgressOverlay::showErrorWithStatus(kUnreadablePhotoMessage);
        return false;
    }
    if (allowsEditing_) {
        openCropStep(asset.url, *image);
        return true;
    }
    ImagePickerInfo info;
    info.referenceURL = asset.url;
    info.originalImage = *image;
    info.cropRect = Rect(0, 0, image->width(), image->height());
    finishPicking(std::move(info));
    return true;
}

void ImagePickerController::openCropStep(const std::string& referenceURL,
                                         const graphics::Image& image) {
    closeCropStep();
    auto step = std::make_shared<ImagePickerCropViewController>(image);
    std::weak_ptr<ViewController> weakSelf = self<ViewController>();
    step->setChooseHandler([weakSelf, referenceURL](const Rect& crop) {
        auto me = std::dynamic_pointer_cast<ImagePickerController>(weakSelf.lock());
        if (!me || !me->cropStep_)
            return;
        ImagePickerInfo info;
        info.referenceURL = referenceURL;
        info.originalImage = me->cropStep_->photo();
        info.cropRect = crop;
        info.editedImage = info.originalImage.cropped(int(crop.x()), int(crop.y()),
                                                      int(crop.width()), int(crop.height()));
        me->finishPicking(std::move(info));
        // The delegate has taken its part: no full-size copy is kept past the step.
        if (me->cropStep_)
            me->cropStep_->releasePhoto();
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
    for (std::size_t i = 0; i < all.size(); ++i) {
        auto button = std::make_shared<Button>(
            Rect((i % kColumns) * cell + 1, (i / kColumns) * cell + 1, cell - 2, cell - 2));
        button->setAccessibilityLabel("Photo " + std::to_string(i + 1));
        if (auto thumb = library.thumbnail(all[i]))
            button->setImage(*thumb, ControlStateNormal);
        else  // a photo that cannot be read: a cell of its own, not a hole
            button->setBackgroundColor(graphics::Color::white(0.75));
        const media::PhotoAsset asset = all[i];
        button->addEventHandler(
            [weakSelf, asset](Control&) {
                if (auto me = std::dynamic_pointer_cast<ImagePickerController>(weakSelf.lock()))
                    me->pickAsset(asset);
            },
            ControlEventTouchUpInside);
        grid->addSubview(button);
    }
}

}  // namespace ui

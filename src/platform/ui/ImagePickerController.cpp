#include "platform/ui/ImagePickerController.h"

#include <algorithm>

#include "platform/media/PhotoLibrary.h"
#include "platform/ui/Button.h"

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
    if (!image || image->width() <= 0 || image->height() <= 0)
        return false;
    ImagePickerInfo info;
    info.referenceURL = asset.url;
    info.originalImage = *image;
    if (allowsEditing_) {
        const int side = std::min(image->width(), image->height());
        const int x = (image->width() - side) / 2;
        const int y = (image->height() - side) / 2;
        info.cropRect = Rect(x, y, side, side);
        info.editedImage = image->cropped(x, y, side, side);
    } else {
        info.cropRect = Rect(0, 0, image->width(), image->height());
    }
    if (auto d = delegate())
        d->imagePickerController(*this, info);
    return true;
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
    const double width = contentView()->bounds().width();
    const double cell = width / kColumns;
    const auto all = assets();
    auto& library = media::PhotoLibrary::shared();
    std::weak_ptr<ViewController> weakSelf = self<ViewController>();
    for (std::size_t i = 0; i < all.size(); ++i) {
        auto button = std::make_shared<Button>(
            Rect((i % kColumns) * cell + 1, (i / kColumns) * cell + 1, cell - 2, cell - 2));
        if (auto thumb = library.thumbnail(all[i]))
            button->setImage(*thumb, ControlStateNormal);
        const media::PhotoAsset asset = all[i];
        button->addEventHandler(
            [weakSelf, asset](Control&) {
                if (auto me = std::dynamic_pointer_cast<ImagePickerController>(weakSelf.lock()))
                    me->pickAsset(asset);
            },
            ControlEventTouchUpInside);
        contentView()->addSubview(button);
    }
}

}  // namespace ui

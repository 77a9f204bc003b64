// The camera roll's photo: showing it under the crop frame, crop mode, zoom, turn and the
// 640 × 640 hand-off.

#include <algorithm>
#include <cmath>

#include "app/camera/AlbumImageScrollView.h"
#include "app/camera/CameraRollViewController.h"
#include "app/camera/NewMainViewController.h"
#include "app/service/LRVAlbumLibraryManager.h"
#include "app/support/UserDefaultManager.h"
#include "app/uikit/KVTCustomAlertView.h"
#include "app/uikit/UIImage+Resize.h"
#include "app/uikit/UIImage+alpha.h"
#include "app/usage/UserLogManager.h"
#include "platform/foundation/Localization.h"
#include "platform/media/AssetsLibrary.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Slider.h"

namespace {

using ui::Rect;

// The frame's offset from the top of the photo area on a 568-point screen, which the
// offset after a turn allows for.
constexpr double kFrameTop = 53;

void stampCode(UsageEvent code) {
    UserLogManager::sharedManager().stamp(code);
}

}  // namespace

int CameraRollViewController::screenImageSide() const {
    const auto& screen = ui::Screen::mainScreen();
    return int(
        std::lround(std::max(screen.bounds().width(), screen.bounds().height()) * screen.scale()));
}

// MARK: - Showing the photo

void CameraRollViewController::showPicture(const media::PhotoAsset& asset, bool) {
    auto library = LRVAlbumLibraryManager::sharedManager().library();
    // A photo that cannot be read shows as nothing: it has no size.
    selectedFullImage_ =
        library ? library->fullScreenImage(asset, screenImageSide()).value_or(graphics::Image())
                : graphics::Image();
    setPicture(selectedFullImage_, 1.0);
    const ui::Size content = mainImageScrollView_->contentSize();
    const Rect bounds = mainImageScrollView_->bounds();
    mainImageScrollView_->setContentOffset(
        {content.width / 2 - bounds.width() / 2, content.height / 2 - bounds.height() / 2});
    rotateValue_ = 0;
}

void CameraRollViewController::setPicture(const graphics::Image& image, double zoom) {
    const Rect rect = resizeScrollRect();
    auto imageView = mainImageScrollView_->imageView();
    if (image.empty()) {
        imageView->setImage(graphics::Image());
        return;
    }
    mainImageScrollView_->setImage(image);
    mainImageScrollView_->setZoomScale(1.0);
    resizeImageViewWithScrollRect(rect);
    mainImageScrollView_->setContentSize(image.size());
    mainImageScrollView_->setZoomScale(zoom);
}

Rect CameraRollViewController::resizeScrollRect() {
    const double w = contentView_->bounds().width();
    const double h = contentView_->bounds().height();
    Rect frame;
    switch (type_) {
        case 1:
            frame = w / h > 0.75 ? Rect((w - 0.75 * h) / 2, 0, 0.75 * h, h)
                                 : Rect(0, (h - 4 * w / 3) / 2, w, 4 * w / 3);
            break;
        case 2:
            frame = Rect(0, (h - 0.75 * w) / 2, w, 0.75 * w);
            break;
        default:
            frame = Rect(0, (h - w) / 2, w, w);
            break;
    }
    mainImageScrollView_->setContentInset({frame.y(), frame.x(), frame.y(), frame.x()});
    return frame;
}

void CameraRollViewController::resizeImageViewWithScrollRect(const Rect& rect) {
    auto imageView = mainImageScrollView_->imageView();
    const graphics::Image& image = imageView->image();
    if (image.empty() || rect.height() <= 0)
        return;
    const double ratio = image.pointWidth() / image.pointHeight();
    double width, height;
    if (ratio > rect.width() / rect.height()) {
        height = rect.height();
        width = height * ratio;
    } else {
        width = rect.width();
        height = width / ratio;
    }
    const Rect frame = imageView->frame();
    imageView->setFrame(Rect(frame.x(), frame.y(), width, height));
}

void CameraRollViewController::reCalcOffset(ui::Point offset, double) {
    if (type_ != 0) {
        mainImageScrollView_->setContentOffset({0, 0});
        return;
    }
    const double contentWidth = mainImageScrollView_->contentSize().width;
    const double height = mainImageScrollView_->bounds().height();
    mainImageScrollView_->setContentOffset(
        {contentWidth - offset.y - height + kFrameTop, offset.x - kFrameTop});
}

void CameraRollViewController::showMessageForErrorImage() {
    auto alert = KVTCustomAlertView::alertViewWithTitle(
        std::nullopt, foundation::localizedString("CAMERA_ROLL_MESSAGE_ERROR_IMAGE"));
    alert->addButtonWithTitle("OK", nullptr);
    alert->showWithMaskType(1);
}

// MARK: - Crop mode

void CameraRollViewController::slidePanels(double dx) {
    for (const auto& panel : {leftTopView_, rightTopView_, rightZoomView_, rightBottomView_}) {
        ui::Point centre = panel->center();
        centre.x += dx;
        panel->setCenter(centre);
    }
}

void CameraRollViewController::tapSelectBtn(const std::shared_ptr<ui::Object>&) {
    if (selectedFullImage_.empty()) {
        showMessageForErrorImage();
        return;
    }
    std::weak_ptr<CameraRollViewController> weak = selfPointer();
    ui::View::animateWithDuration(
        0.4,
        [weak] {
            if (auto self = weak.lock())
                self->slidePanels(-320);
        },
        [weak](bool) {
            auto self = weak.lock();
            if (!self)
                return;
            self->overlayView_->setHidden(false);
            self->squareBlackGlass_->setHidden(false);
            self->mainImageScrollView_->setScrollEnabled(true);
            self->mainImageScrollView_->setDelegate(weak.lock());
            self->wireZoomSlider(true);
            self->displayNow_ = 1;
        });
    stampCode(UsageEvent::CameraRollCropEntered);
}

void CameraRollViewController::tapLibraryBtn(const std::shared_ptr<ui::Object>&) {
    overlayView_->setHidden(true);
    squareBlackGlass_->setHidden(true);
    rollViewToPictureList(false, false);
    std::weak_ptr<CameraRollViewController> weak = selfPointer();
    ui::View::animateWithDuration(0.4, [weak] {
        if (auto self = weak.lock())
            self->slidePanels(320);
    });
    displayNow_ = 0;
    stampCode(UsageEvent::CameraRollCropLeft);
}

void CameraRollViewController::selectAspect(unsigned type) {
    static const char* const kGrids[] = {"c_roll_crop_grid_11.png", "c_roll_crop_grid_34.png",
                                         "c_roll_crop_grid_43.png"};
    static const char* const kButtons[] = {"c_roll_crop_btn_11", "c_roll_crop_btn_34",
                                           "c_roll_crop_btn_43"};
    type_ = type;
    if (selectedImageIndex_ >= 0 && selectedImageIndex_ < long(pictureArray_.size()))
        showPicture(pictureArray_[std::size_t(selectedImageIndex_)], false);
    overlayView_->setImage(graphics::Image::named(kGrids[type]));
    const std::shared_ptr<ui::Button> buttons[] = {aspect11Btn_, aspect34Btn_, aspect43Btn_};
    for (unsigned i = 0; i < 3; ++i) {
        buttons[i]->setImage(
            graphics::Image::named(std::string(kButtons[i]) + (i == type ? "_ON.png" : "_OFF.png")),
            ui::ControlStateNormal);
    }
}

void CameraRollViewController::tapAspect11Btn(const std::shared_ptr<ui::Object>&) {
    selectAspect(0);
}

void CameraRollViewController::tapAspect34Btn(const std::shared_ptr<ui::Object>&) {
    selectAspect(1);
}

void CameraRollViewController::tapAspect43Btn(const std::shared_ptr<ui::Object>&) {
    selectAspect(2);
}

// MARK: - Zoom and turn

void CameraRollViewController::wireZoomSlider(bool attached) {
    if (attached) {
        zoomSlider_->addTarget(this, &CameraRollViewController::valueChangedZoomSlider,
                               ui::ControlEventValueChanged);
    } else {
        zoomSlider_->removeTarget(this, &CameraRollViewController::valueChangedZoomSlider,
                                  ui::ControlEventValueChanged);
    }
}

void CameraRollViewController::valueChangedZoomSlider(const std::shared_ptr<ui::Slider>& sender) {
    if (!sender)
        return;
    mainImageScrollView_->setZoomScale(sender->value());
    auto& defaults = UserDefaultManager::sharedManager();
    if (!defaults.getObjectForKey(kZoomStampKey)) {
        defaults.setObjectValue(Json(kZoomStampKey), kZoomStampKey);
        stampCode(UsageEvent::CameraRollFirstZoom);
    }
}

std::shared_ptr<ui::View> CameraRollViewController::viewForZoomingInScrollView(
    ui::ScrollView& scrollView) {
    if (&scrollView != mainImageScrollView_.get())
        return nullptr;
    return mainImageScrollView_->imageView();
}

void CameraRollViewController::scrollViewWillBeginZooming(ui::ScrollView& scrollView, ui::View*) {
    if (&scrollView == mainImageScrollView_.get())
        wireZoomSlider(false);
}

void CameraRollViewController::scrollViewDidZoom(ui::ScrollView& scrollView) {
    if (&scrollView != mainImageScrollView_.get())
        return;
    // Setting the value never feeds back into the zoom: the action is detached meanwhile.
    const bool wired =
        zoomSlider_->numberOfActionsForControlEvents(ui::ControlEventValueChanged) > 0;
    wireZoomSlider(false);
    zoomSlider_->setValue(mainImageScrollView_->zoomScale());
    if (wired || displayNow_ == 1)
        wireZoomSlider(true);
}

void CameraRollViewController::tapRotateBtn(const std::shared_ptr<ui::Object>&) {
    rotateValue_ += 90;
    if (rotateValue_ >= 360)
        rotateValue_ = 0;
    const double zoom = mainImageScrollView_->zoomScale();
    const ui::Point offset = mainImageScrollView_->contentOffset();
    const auto turned = alpha::rotateImageWithAngle(selectedFullImage_, long(rotateValue_));
    setPicture(turned, zoom);
    reCalcOffset(offset, zoom);
    if (type_ != 0) {
        overlayView_->setImage(graphics::Image::named(turned.width() > turned.height()
                                                          ? "c_roll_crop_grid_43.png"
                                                          : "c_roll_crop_grid_34.png"));
    }
    stampCode(UsageEvent::EditorRotateTapped);
}

// MARK: - Completing

graphics::Rect CameraRollViewController::cropRect(graphics::Size imageSize, double rotateValue,
                                                  double zoom, ui::Size contentSize,
                                                  ui::Point contentOffset,
                                                  const ui::EdgeInsets& insets) {
    double w = imageSize.width, h = imageSize.height;
    if (rotateValue == 90 || rotateValue == 270)
        std::swap(w, h);
    if (w <= 0 || h <= 0 || zoom <= 0 || contentSize.width <= 0 || contentSize.height <= 0)
        return {};
    const double x = (contentOffset.x + insets.left) / (contentSize.width / w);
    const double y = (contentOffset.y + insets.top) / (contentSize.height / h);
    const double side = std::min(w / zoom, h / zoom);
    // The cut never reaches outside the picture.
    const double x0 = std::clamp(std::round(x), 0.0, w), y0 = std::clamp(std::round(y), 0.0, h);
    const double x1 = std::clamp(std::round(x + side), 0.0, w);
    const double y1 = std::clamp(std::round(y + side), 0.0, h);
    if (x1 <= x0 || y1 <= y0)
        return {};
    return {x0, y0, x1 - x0, y1 - y0};
}

void CameraRollViewController::tapCompleteBtn(const std::shared_ptr<ui::Object>&) {
    const auto rect =
        cropRect(selectedFullImage_.size(), rotateValue_, mainImageScrollView_->zoomScale(),
                 mainImageScrollView_->contentSize(), mainImageScrollView_->contentOffset(),
                 mainImageScrollView_->contentInset());
    const auto turned = alpha::rotateImageWithAngle(selectedFullImage_, long(rotateValue_));
    const auto cut =
        rect.width() > 0 && rect.height() > 0
            ? turned.cropped(int(rect.x()), int(rect.y()), int(rect.width()), int(rect.height()))
            : graphics::Image();
    // Nothing framed: the editor would get a blank photo.
    if (cut.empty()) {
        showMessageForErrorImage();
        return;
    }
    const auto photo = Resize::resizeImageWithSize(cut, {kPhotoSide, kPhotoSide});
    stampCode(UsageEvent::CameraRollPhotoChosen);
    auto edit = NewMainViewController::instantiateFromStoryboard();
    auto navigation = navigationController();
    if (!edit || !navigation)
        return;
    edit->setOriginalImage(photo);
    edit->setTransNavi(true);
    navigation->pushViewController(edit, true);
}

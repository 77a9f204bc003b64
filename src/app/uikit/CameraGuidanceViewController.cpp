/*
 * Builds the camera guide as a background with captions at fixed places, then gives the captions
 * their pictures and fades them in through the opening commands. The flash caption depends on the
 * device: viewDidLoad() asks the default camera for a torch and hides the caption when there is
 * none.
 */
#include "app/uikit/CameraGuidanceViewController.h"

#include "app/uikit/AAMCommand.h"
#include "app/usage/UserLogManager.h"
#include "platform/media/CaptureDevice.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

void CameraGuidanceViewController::buildScene(ui::View& root) {
    _bgView = backgroundView(root.bounds());
    root.addSubview(_bgView);
    _commentView = commentView(root, {8, 40});
    _commentView0 = commentView(root, {144, 40});
    _commentView1 = commentView(root, {8, 100});
    _imageView1 = std::make_shared<ui::ImageView>(ui::Rect(180, 112, 20, 20));
    root.addSubview(_imageView1);
    _commentView2 = commentView(root, {144, 160});
    _commentView3 = commentView(root, {8, 420});
    _commentView4 = commentView(root, {144, 420});
    _commentView5 = commentView(root, {76, 262});
}

void CameraGuidanceViewController::viewDidLoad() {
    GuidanceViewController::viewDidLoad();
    // These views start invisible so that the opening commands can fade them in; the list has to
    // match the one in openingAnimationCommands().
    for (const auto& v : std::vector<std::shared_ptr<ui::View>>{
             _bgView, _commentView, _commentView0, _commentView1, _commentView2, _commentView3,
             _commentView4, _commentView5})
        v->setAlpha(0);
    showPicture(_commentView, "img_guidance_home2.png");
    showPicture(_commentView0, "img_guidance_change.png");
    showPicture(_commentView2, "img_guidance_timer.png");
    showPicture(_commentView3, "img_guidance_roll.png");
    showPicture(_commentView4, "img_guidance_menu.png");
    showPicture(_commentView5, "img_guidance_slide.png");
    auto camera = media::CaptureDevice::defaultDevice();
    // A device without a camera yields null and is treated like one without a torch.
    if (camera && camera->hasTorch()) {
        showPicture(_commentView1, "img_guidance_flash.png");
    } else {
        // Hiding is separate from alpha: the opening commands still fade this caption in, but a
        // hidden view stays unseen at full alpha.
        _commentView1->setHidden(true);
        _imageView1->setHidden(true);
    }
}

std::vector<std::shared_ptr<AAMCommand>> CameraGuidanceViewController::openingAnimationCommands() {
    return {fadeIn(_bgView),       fadeIn(_commentView),  fadeIn(_commentView0),
            fadeIn(_commentView1), fadeIn(_commentView2), fadeIn(_commentView3),
            fadeIn(_commentView4), fadeIn(_commentView5)};
}

std::vector<std::shared_ptr<AAMCommand>> CameraGuidanceViewController::closingAnimationCommands() {
    return {zoomAndFadeOut(1.5, 0.3, ui::ViewAnimationOptionCurveEaseOut)};
}

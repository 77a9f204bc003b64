/*
 * Wraps one session of the system photo picker in a pair of callbacks. The factory stores the
 * callbacks, makes the helper own itself and presents the picker. Each delegate method then goes
 * through dismiss, which closes the picker first and runs the matching callback when that has
 * finished. The self-reference is dropped after the callback, so a caller need not hold the
 * returned pointer.
 */
#include "app/camera/PickerHelper.h"

#include "app/usage/UserLogManager.h"
#include "platform/ui/ViewController.h"

std::shared_ptr<PickerHelper> PickerHelper::selectImageFromPickerOn(ui::ViewController& presenting,
                                                                    Completion completion,
                                                                    Cancellation cancellation) {
    auto helper = std::make_shared<PickerHelper>();
    helper->setCompletion(std::move(completion));
    helper->setCancellation(std::move(cancellation));
    // The picker holds its delegate weakly: the helper holds itself until called back.
    helper->keepAlive_ = helper;
    auto picker = std::make_shared<ui::ImagePickerController>();
    picker->setDelegate(helper);
    picker->setAllowsEditing(true);
    picker->setSourceType(ui::ImagePickerControllerSourceType::PhotoLibrary);
    helper->picker_ = picker;
    presenting.presentViewController(picker, false);
    return helper;
}

void PickerHelper::dismiss(ui::ImagePickerController& picker, std::function<void()> then) {
    // The blocks passed as `then` capture a bare `this`. Holding `self` here keeps that pointer
    // valid until the dismissal ends, and keepAlive_ is reset only after `then` has returned.
    auto self = shared_from_this();
    picker.dismissViewControllerAnimated(true, [self, then = std::move(then)] {
        then();
        self->keepAlive_.reset();
    });
}

void PickerHelper::imagePickerController(ui::ImagePickerController& picker,
                                         const ui::ImagePickerInfo& info) {
    // The edited picture wins and the original stands in when there is none. It is copied because
    // the block runs later, when `info` may be gone.
    const graphics::Image image = info.editedImage ? *info.editedImage : info.originalImage;
    dismiss(picker, [this, image] {
        UserLogManager::sharedManager().stamp(UsageEvent::CameraRollPhotoChosen);
        if (completion_)
            completion_(image, true, true);
    });
}

void PickerHelper::imagePickerControllerDidFinishPickingImage(ui::ImagePickerController& picker,
                                                              const graphics::Image& image,
                                                              const ui::ImagePickerInfo&) {
    dismiss(picker, [this, image] {
        if (completion_)
            completion_(image, true, true);
    });
}

void PickerHelper::imagePickerControllerDidCancel(ui::ImagePickerController& picker) {
    dismiss(picker, [this] {
        UserLogManager::sharedManager().stamp(UsageEvent::CameraRollCancelled);
        if (cancellation_)
            cancellation_();
    });
}

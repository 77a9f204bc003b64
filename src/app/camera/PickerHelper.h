#pragma once

#include <functional>
#include <memory>

#include "platform/graphics/Image.h"
#include "platform/ui/ImagePickerController.h"

namespace ui {
class ViewController;
}

// The system photo picker behind two blocks: one picked and edited photo, or a cancel.
// Each block runs once the picker has gone; the helper keeps itself alive until then.
class PickerHelper : public ui::ImagePickerControllerDelegate,
                     public std::enable_shared_from_this<PickerHelper> {
  public:
    // The picked photo and two flags, both always true.
    using Completion = std::function<void(const graphics::Image& image, bool, bool)>;
    using Cancellation = std::function<void()>;

    // Presents a picker over `presenting` (not animated): the photo library, editing on.
    static std::shared_ptr<PickerHelper> selectImageFromPickerOn(ui::ViewController& presenting,
                                                                 Completion completion,
                                                                 Cancellation cancellation);

    const Completion& completion() const { return completion_; }
    void setCompletion(Completion completion) { completion_ = std::move(completion); }
    const Cancellation& cancellation() const { return cancellation_; }
    void setCancellation(Cancellation cancellation) { cancellation_ = std::move(cancellation); }
    std::shared_ptr<ui::ImagePickerController> picker() const { return picker_.lock(); }

    void imagePickerController(ui::ImagePickerController& picker,
                               const ui::ImagePickerInfo& didFinishPickingMediaWithInfo) override;
    // The older form, with the image and its editing details; it sends no stamp.
    void imagePickerControllerDidFinishPickingImage(ui::ImagePickerController& picker,
                                                    const graphics::Image& image,
                                                    const ui::ImagePickerInfo& editingInfo);
    void imagePickerControllerDidCancel(ui::ImagePickerController& picker) override;

  private:
    // Dismisses the picker and runs `then` when it has gone; lets the helper go after.
    void dismiss(ui::ImagePickerController& picker, std::function<void()> then);

    Completion completion_;
    Cancellation cancellation_;
    std::weak_ptr<ui::ImagePickerController> picker_;
    std::shared_ptr<PickerHelper> keepAlive_;
};

/*
 * Lets a screen ask for one photo by passing both blocks straight on to the picker helper, which
 * does the work.
 */
#include "app/camera/UIViewController+ImagePicker.h"

namespace ImagePicker {

void installPickerView(ui::ViewController& controller, PickerHelper::Completion completion,
                       PickerHelper::Cancellation cancellation) {
    PickerHelper::selectImageFromPickerOn(controller, std::move(completion),
                                          std::move(cancellation));
}

}  // namespace ImagePicker

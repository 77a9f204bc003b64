#pragma once

#include "app/camera/PickerHelper.h"

namespace ui {
class ViewController;
}

// Every screen can pick one edited photo from the library with two blocks.
namespace ImagePicker {

void installPickerView(ui::ViewController& controller, PickerHelper::Completion completion,
                       PickerHelper::Cancellation cancellation);

}  // namespace ImagePicker

#pragma once

#include <memory>

namespace ui {
class ViewController;
}

// A guard against a second tap while a screen is opening another.
namespace antiDoubleTap {

// Turns the screen's view off for touches now and back on after `delay` seconds, if the
// screen still exists and its view is loaded.
void killViewUIEnabledWithDelay(const std::shared_ptr<ui::ViewController>& controller,
                                double delay);

}  // namespace antiDoubleTap

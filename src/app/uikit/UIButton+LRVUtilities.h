#pragma once

#include <string>

#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"

namespace ui {
class Button;
}

namespace LRVUtilities {

// Sets the content insets with the right one increased by (title left − title right).
void adjustInsetsWithContentInsets(ui::Button& button, const graphics::EdgeInsets& insets);
// The highlighted look: the touched variants of the normal title colour, picture and
// background picture; with `animated`, then a short fade.
void setTouchedColorsAnimated(ui::Button& button, bool animated);
// A fade transition of 0.15 s, easing in, on the button's layer.
void animateTransition(ui::Button& button);
// A follow button's pill picture (btn_following.png, btn_follow02.png, …), stretched between
// its rounded ends to whatever width the button has.
graphics::Image followButtonBackground(const std::string& name);

}  // namespace LRVUtilities

#pragma once

namespace ui {
class Button;
}

// Every button of the application is exclusive-touch: while one is touched no other
// view takes a touch.
namespace ExclusiveTouchActive {

// Installs the rule: each button is made exclusive-touch as it enters a window. The base
// screens install it when they are made; the launch installs it once for the rest.
void activate();
// What the rule answers for every button.
inline bool exclusiveTouch(const ui::Button&) {
    return true;
}

}  // namespace ExclusiveTouchActive

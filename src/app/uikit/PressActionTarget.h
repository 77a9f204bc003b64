#pragma once

#include <string>

namespace ui {
class Button;
}

// What receives the actions of the factory-made buttons, by name: a button named "Ok"
// sends "pressOk:". A screen or view answers the names it knows and ignores the rest.
class PressActionTarget {
  public:
    virtual ~PressActionTarget() = default;
    virtual void performPressAction(const std::string& selector, ui::Button& sender) = 0;
};

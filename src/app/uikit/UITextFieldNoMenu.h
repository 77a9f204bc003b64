#pragma once

#include <string>

#include "platform/ui/TextField.h"

// A text field that never shows the edit menu (cut, copy, paste, select).
class UITextFieldNoMenu : public ui::TextField {
  public:
    using ui::TextField::TextField;
    // Hides the shared menu if it shows, and allows no action.
    bool canPerformAction(const std::string& action, const ui::Object* withSender) const override;
};

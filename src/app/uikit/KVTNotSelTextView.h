#pragma once

#include "platform/ui/TextView.h"

// A text view that never becomes first responder: its text scrolls, but cannot be edited
// or selected.
class KVTNotSelTextView : public ui::TextView {
  public:
    using ui::TextView::TextView;
    bool canBecomeFirstResponder() const override { return false; }
};

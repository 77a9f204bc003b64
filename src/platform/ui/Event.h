#pragma once

#include "platform/ui/Touch.h"

namespace ui {

// The touches of one input event: those that changed, and every finger down.
class Event {
  public:
    TouchSet allTouches;
    double timestamp = 0;
    TouchSet touchesForView(const View* view) const;
};

}  // namespace ui

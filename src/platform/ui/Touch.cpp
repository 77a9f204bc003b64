/*
 * Holds a finger's current and previous window positions and converts them through the view tree
 * on request, so an answer follows the view's geometry at the time of asking.
 */
#include "platform/ui/Touch.h"

#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace ui {

Touch::Touch(int finger, std::shared_ptr<Window> window, Point location, double timestamp)
    : finger_(finger),
      window_(window),
      location_(location),
      previous_(location),
      timestamp_(timestamp) {}

Point Touch::locationInView(const View* view) const {
    if (!view)
        return location_;
    return view->convertPointFromView(location_, nullptr);
}

Point Touch::previousLocationInView(const View* view) const {
    if (!view)
        return previous_;
    return view->convertPointFromView(previous_, nullptr);
}

void Touch::update(TouchPhase phase, Point location, double timestamp) {
    // Saved before the overwrite, so the previous position lags by exactly one update.
    previous_ = location_;
    location_ = location;
    phase_ = phase;
    timestamp_ = timestamp;
}

}  // namespace ui

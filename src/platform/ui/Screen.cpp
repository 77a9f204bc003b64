#include "platform/ui/Screen.h"

#include "platform/foundation/Shared.h"
#include "platform/ui/Application.h"

namespace ui {

Screen& Screen::mainScreen() {
    return foundation::Shared<Screen>::instance();
}

Rect Screen::applicationFrame() const {
    Rect r = bounds_;
    if (!Application::sharedApplication().isStatusBarHidden()) {
        r.origin.y += Application::kStatusBarHeight;
        r.size.height -= Application::kStatusBarHeight;
    }
    return r;
}

}  // namespace ui

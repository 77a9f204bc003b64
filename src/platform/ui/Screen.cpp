#include "platform/ui/Screen.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Shared.h"
#include "platform/graphics/Context.h"
#include "platform/ui/Application.h"

namespace ui {

Screen& Screen::mainScreen() {
    return foundation::Shared<Screen>::instance();
}

Screen::Screen() {
    // A screen made again (between tests) is at the default scale, and so are the image
    // contexts asked for its scale, whether or not anything asks for the screen first.
    static const bool registered = [] {
        foundation::registerSharedReset([] { graphics::Context::setScreenScale(kDefaultScale); });
        return true;
    }();
    (void)registered;
}

void Screen::setScale(double scale) {
    if (!(scale > 0) || scale == scale_.load())
        return;
    scale_.store(scale);
    graphics::Context::setScreenScale(scale);
    foundation::NotificationCenter::defaultCenter().post(UIScreenModeDidChangeNotification, this);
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

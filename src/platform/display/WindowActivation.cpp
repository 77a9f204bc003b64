#include "platform/display/WindowActivation.h"

#include <SDL.h>

#include "platform/foundation/Clock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/kits/PendingSignIns.h"
#include "platform/ui/Application.h"

namespace display {

WindowActivation::WindowActivation() {
    // The answer a glance waited for: the activation it held back happens.
    foundation::NotificationCenter::defaultCenter().addObserver(
        this, kits::kPendingSignInsDidChangeNotification, nullptr,
        [this](const foundation::Notification&) {
            if (held_ && hasKeyboard_ && !kits::PendingSignIns::shared().waitsForAnswer())
                release();
        });
}

WindowActivation::~WindowActivation() {
    foundation::NotificationCenter::defaultCenter().removeObserver(
        this, kits::kPendingSignInsDidChangeNotification);
}

void WindowActivation::follow(int windowEvent) {
    auto& application = ui::Application::sharedApplication();
    switch (windowEvent) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
            hasKeyboard_ = false;
            held_ = false;
            application.enterBackground();
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
            application.enterBackground();
            break;
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
            application.enterForeground();
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            keyboardCameBack();
            break;
        default:
            break;
    }
}

bool WindowActivation::isFocusingClick() const {
    return !hasKeyboard_ ||
           foundation::Clock::current().now() - keyboardCameAt_ < kFocusingClickSeconds;
}

void WindowActivation::keyboardCameBack() {
    hasKeyboard_ = true;
    keyboardCameAt_ = foundation::Clock::current().now();
    auto& application = ui::Application::sharedApplication();
    // On a phone the browser covers the application until it hands the answer back, and
    // coming back to the application without one gives the sign-in up. Here both stay in view:
    // a look at the window while the browser's page waits gives nothing up.
    if (kits::PendingSignIns::shared().waitsForAnswer() &&
        application.applicationState() != ui::ApplicationState::Active) {
        held_ = true;
        application.enterForeground();
        return;
    }
    application.becomeActive();
}

void WindowActivation::release() {
    if (!held_)
        return;
    held_ = false;
    ui::Application::sharedApplication().becomeActive();
}

}  // namespace display

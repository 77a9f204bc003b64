/*
 * Adapts the shared guest screen to the home timeline by adding usage stamps, its own description
 * text and its own view type. The overrides lean on the base class for the actual sign-up and
 * login work. The same kViewType is handed over at loading and when the terms are opened.
 */
#include "app/news/TimelineRomViewController.h"

#include "platform/foundation/Localization.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"

void TimelineRomViewController::viewDidLoad() {
    LRVRomViewController::viewDidLoad();
    setPreviousViewType(kViewType);
}

void TimelineRomViewController::viewWillAppear(bool animated) {
    LRVRomViewController::viewWillAppear(animated);
    // The platform's style 2 (black opaque) is its light content.
    ui::Application::sharedApplication().setStatusBarStyle(ui::StatusBarStyle::LightContent);
    // Repeated at each appearance and without animation, so a bar shown by another page is gone at
    // once.
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(true, false);
}

void TimelineRomViewController::viewDidAppear(bool animated) {
    LRVRomViewController::viewDidAppear(animated);
    // Counts appearances, so coming back from a page on top stamps again.
    stamp(UsageEvent::GuestTimelineShown);
}

void TimelineRomViewController::tapMailLoginButton(const std::shared_ptr<ui::Button>& sender) {
    // Stamped first, as in the other tap methods, so the tap is recorded before the base class
    // acts on it.
    stamp(UsageEvent::GuestTimelineLoginTapped);
    LRVRomViewController::tapMailLoginButton(sender);
}

void TimelineRomViewController::tapFacebookSignup(const std::shared_ptr<ui::Button>& sender) {
    stamp(UsageEvent::GuestTimelineFacebookSignUpTapped);
    LRVRomViewController::tapFacebookSignup(sender);
}

void TimelineRomViewController::tapTwitterSignup(const std::shared_ptr<ui::Button>& sender) {
    stamp(UsageEvent::GuestTimelineTwitterSignUpTapped);
    LRVRomViewController::tapTwitterSignup(sender);
}

void TimelineRomViewController::tapLirvaneLoginButton(const std::shared_ptr<ui::Button>& sender) {
    stamp(UsageEvent::GuestTimelineSignUpTapped);
    LRVRomViewController::tapLirvaneLoginButton(sender);
}

void TimelineRomViewController::showTermOfUserView() {
    showTermOfUserViewWithPreviousViewType(kViewType);
}

void TimelineRomViewController::textLocalize() {
    descriptionLabel()->setText(foundation::localizedString("ROM_HOME_DESCRIPTION"));
    LRVRomViewController::textLocalize();
}

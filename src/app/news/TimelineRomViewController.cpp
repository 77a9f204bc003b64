#include "app/news/TimelineRomViewController.h"

#include "app/usage/UserLogManager.h"
#include "platform/foundation/Localization.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"

namespace {

void stampTimeline(const char* code) {
    UserLogManager::sharedManager().stamp(code);
}

}  // namespace

void TimelineRomViewController::viewDidLoad() {
    LRVRomViewController::viewDidLoad();
    setPreviousViewType(kViewType);
}

void TimelineRomViewController::viewWillAppear(bool animated) {
    LRVRomViewController::viewWillAppear(animated);
    // The platform's style 2 (black opaque) is its light content.
    ui::Application::sharedApplication().setStatusBarStyle(ui::StatusBarStyle::LightContent);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(true, false);
}

void TimelineRomViewController::viewDidAppear(bool animated) {
    LRVRomViewController::viewDidAppear(animated);
    stampTimeline("160010");
}

void TimelineRomViewController::tapMailLoginButton(const std::shared_ptr<ui::Button>& sender) {
    stampTimeline("160020");
    LRVRomViewController::tapMailLoginButton(sender);
}

void TimelineRomViewController::tapFacebookSignup(const std::shared_ptr<ui::Button>& sender) {
    stampTimeline("160030");
    LRVRomViewController::tapFacebookSignup(sender);
}

void TimelineRomViewController::tapTwitterSignup(const std::shared_ptr<ui::Button>& sender) {
    stampTimeline("160040");
    LRVRomViewController::tapTwitterSignup(sender);
}

void TimelineRomViewController::tapLirvaneLoginButton(const std::shared_ptr<ui::Button>& sender) {
    stampTimeline("160050");
    LRVRomViewController::tapLirvaneLoginButton(sender);
}

void TimelineRomViewController::showTermOfUserView() {
    showTermOfUserViewWithPreviousViewType(kViewType);
}

void TimelineRomViewController::textLocalize() {
    descriptionLabel()->setText(foundation::localizedString("ROM_HOME_DESCRIPTION"));
    LRVRomViewController::textLocalize();
}

/*
 * Small helpers for the friend search screens: an error overlay, the way to a profile and the
 * return of the tab bar. They keep no state, and the last two do nothing when an object they need
 * is missing.
 */
#include "app/friends/FriendSearchSupport.h"

#include "app/social/handover/ProfileHandOvers.h"
#include "app/support/ErrorManager.h"
#include "app/uikit/BaseScreenSupport.h"
#include "app/uikit/MainTabNavigation.h"
#include "app/uikit/ScreenHandOver.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressOverlay.h"

namespace FriendSearchSupport {

void showCodeError(const foundation::Error& error) {
    ui::ProgressOverlay::showErrorWithStatus(
        ErrorManager::getErrorMessage(ErrorManager::getErrorCode(error)));
}

void pushProfile(ui::ViewController& from, const std::shared_ptr<User>& user) {
    auto profile = BaseScreenSupport::instantiate(ProfileScenes::kStoryboardName,
                                                  ProfileScenes::kProfileIdentifier);
    auto navigation = from.navigationController();
    if (!user || !profile || !navigation)
        return;
    ProfileHandOver handOver;
    handOver.user = user;
    handOver.transNavi = true;
    handOver.previousControllerType = PreviousControllerType::Timeline;
    // The profile gets its user before it is pushed; if it does not take the hand-over, nothing is
    // pushed, so no profile opens without one.
    if (ScreenHandOver::give(*profile, handOver))
        navigation->pushViewController(profile, true);
}

void showMainTabBar(const ui::ViewController& screen) {
    // Does nothing for a screen that has no main tab navigation.
    if (auto tabs = MainTabNavigation::of(screen))
        tabs->setTabBarHidden(false);
}

}  // namespace FriendSearchSupport

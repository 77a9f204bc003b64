#include "app/friends/FriendSearchSupport.h"

#include "app/profile/LRVProfileViewController.h"
#include "app/service/LRVAccountManager.h"
#include "app/service/LRVUserAccount.h"
#include "app/shell/LRVMainTabBarController.h"
#include "app/support/ErrorManager.h"
#include "app/uikit/BaseScreenSupport.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressOverlay.h"

namespace FriendSearchSupport {

Json currentIdentity() {
    auto identifier = LRVAccountManager::currentAccount().SNSIdentifier();
    return identifier ? Json(*identifier) : Json();
}

void showCodeError(const foundation::Error& error) {
    ui::ProgressOverlay::showErrorWithStatus(
        ErrorManager::getErrorMessage(ErrorManager::getErrorCode(error)));
}

void pushProfile(ui::ViewController& from, const std::shared_ptr<User>& user) {
    auto profile = BaseScreenSupport::instantiate<LRVProfileViewController>(
        LRVProfileViewController::kStoryboardName, LRVProfileViewController::kStoryboardIdentifier);
    auto navigation = from.navigationController();
    if (!user || !profile || !navigation)
        return;
    profile->setTransNavi(true);
    profile->setPreviousControllerType(0);
    profile->prepareWithUser(user);
    navigation->pushViewController(profile, true);
}

void showMainTabBar(const ui::ViewController& screen) {
    if (auto tabs = std::dynamic_pointer_cast<LRVMainTabBarController>(screen.tabBarController()))
        tabs->setTabBarHidden(false);
}

}  // namespace FriendSearchSupport

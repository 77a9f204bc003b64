#include "app/profile/LRVProfileViewController.h"

#include "app/service/User.h"
#include "app/uikit/BaseScreenSupport.h"

void LRVProfileViewController::registerScene() {
    BaseScreenSupport::registerSceneOnce<LRVProfileViewController>(kStoryboardName,
                                                                   kStoryboardIdentifier);
}

void LRVProfileViewController::prepareWithUser(const std::shared_ptr<User>& user,
                                               unsigned long withSelectedTabType) {
    prepareWithUser(user);
    if (user && user->isSeller())
        selectedTabType_ = withSelectedTabType;
}

void LRVProfileViewController::prepareForURLSchemeWithUser(const std::shared_ptr<User>& user) {
    prepareWithUser(user, 1);
}

std::shared_ptr<LRVProfileViewController> LRVProfileViewController::defaultViewController() {
    registerScene();
    return BaseScreenSupport::instantiate<LRVProfileViewController>(kStoryboardName,
                                                                    kStoryboardIdentifier);
}

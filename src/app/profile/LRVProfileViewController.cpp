#include "app/profile/LRVProfileViewController.h"

#include "app/uikit/BaseScreenSupport.h"

void LRVProfileViewController::registerScene() {
    BaseScreenSupport::registerSceneOnce<LRVProfileViewController>(kStoryboardName,
                                                                   kStoryboardIdentifier);
}

std::shared_ptr<LRVProfileViewController> LRVProfileViewController::defaultViewController() {
    registerScene();
    return BaseScreenSupport::instantiate<LRVProfileViewController>(kStoryboardName,
                                                                    kStoryboardIdentifier);
}

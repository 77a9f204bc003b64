#include "app/profile/UsersViewController.h"

#include "app/uikit/BaseScreenSupport.h"

void UsersViewController::registerScene() {
    BaseScreenSupport::registerSceneOnce<UsersViewController>(kStoryboardName,
                                                              kStoryboardIdentifier);
}

#include "app/timeline/PostViewController.h"

#include "app/uikit/BaseScreenSupport.h"

void PostViewController::registerScene() {
    BaseScreenSupport::registerSceneOnce<PostViewController>(kStoryboardName,
                                                             kStoryboardIdentifier);
}

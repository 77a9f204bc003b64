#include "app/camera/CameraScenes.h"

#include "app/camera/CameraPorts.h"
#include "app/camera/CameraRollViewController.h"
#include "app/uikit/BaseScreenSupport.h"

void CameraScenes::registerScenes(const CameraPorts& ports) {
    BaseScreenSupport::registerSceneOnce(
        CameraRollViewController::kStoryboardName, CameraRollViewController::kIdentifier,
        [ports] { return std::make_shared<CameraRollViewController>(ports); });
}

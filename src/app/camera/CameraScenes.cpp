/*
 * Ties the camera feature's storyboard names to factories and creates its screens by looking those
 * names up. Registration has to come first, because the instantiate functions build nothing
 * themselves and depend on the factories stored then. The ports travel inside the factories, so
 * code that opens a screen later needs no access to them.
 */
#include "app/camera/CameraScenes.h"

#include "app/camera/CameraPorts.h"
#include "app/camera/CameraRollViewController.h"
#include "app/camera/LRVCameraNavigationController.h"
#include "app/camera/NewCameraViewController.h"
#include "app/camera/NewMainViewController.h"
#include "app/uikit/BaseScreenSupport.h"
#include "platform/ui/Storyboard.h"

void CameraScenes::registerScenes(const CameraPorts& ports) {
    using Gateway = LRVCameraNavigationController;
    // The factory captures the ports by value because it runs long after this call, when the
    // reference may be gone. The initial scene is set only if this call did the registering, so
    // repeated calls leave it alone.
    if (BaseScreenSupport::registerSceneOnce(
            Gateway::kStoryboardName, Gateway::kStoryboardIdentifier, [ports] {
                return std::make_shared<Gateway>(std::make_shared<NewCameraViewController>(ports));
            })) {
        ui::Storyboard::registerInitialScene(Gateway::kStoryboardName,
                                             Gateway::kStoryboardIdentifier);
    }
    BaseScreenSupport::registerSceneOnce(
        CameraRollViewController::kStoryboardName, CameraRollViewController::kIdentifier,
        [ports] { return std::make_shared<CameraRollViewController>(ports); });
    BaseScreenSupport::registerSceneOnce(
        NewMainViewController::kStoryboardName, NewMainViewController::kIdentifier,
        [ports] { return std::make_shared<NewMainViewController>(ports); });
}

// Null comes back when the storyboard is unknown, and also when the scene is missing or of another
// class, as the dynamic cast then fails. Callers must check.
std::shared_ptr<CameraRollViewController> CameraScenes::instantiateCameraRoll() {
    auto storyboard = ui::Storyboard::storyboardWithName(CameraRollViewController::kStoryboardName);
    return storyboard ? std::dynamic_pointer_cast<CameraRollViewController>(
                            storyboard->instantiateViewControllerWithIdentifier(
                                CameraRollViewController::kIdentifier))
                      : nullptr;
}

// Follows the same path as the album picker; tapCompleteBtn relies on the null result to give up
// before pushing.
std::shared_ptr<NewMainViewController> CameraScenes::instantiateEditor() {
    auto storyboard = ui::Storyboard::storyboardWithName(NewMainViewController::kStoryboardName);
    return storyboard ? std::dynamic_pointer_cast<NewMainViewController>(
                            storyboard->instantiateViewControllerWithIdentifier(
                                NewMainViewController::kIdentifier))
                      : nullptr;
}

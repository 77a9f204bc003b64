#pragma once

#include <memory>

class CameraRollViewController;
class NewMainViewController;
struct CameraPorts;

// The camera feature's scenes made with its ports: the camera of "CameraStoryboard" (its
// initial scene, the camera screen in its navigation controller), the album picker of
// "CameraRollStoryboard" and the editor of "EditStoryboard".
class CameraScenes {
  public:
    // Each screen the scenes make gets `ports`; registers nothing registered already.
    static void registerScenes(const CameraPorts& ports);
    // A new album picker from its scene (none before the scenes are registered).
    static std::shared_ptr<CameraRollViewController> instantiateCameraRoll();
    // A new edit screen from its scene (none before the scenes are registered).
    static std::shared_ptr<NewMainViewController> instantiateEditor();
};

#pragma once

#include "platform/ui/NavigationController.h"

// The camera scene (root scene 1): a navigation controller whose root is the camera screen;
// the camera-roll picker and the edit screen are pushed on it. Closing it puts the main tab
// bar in the window. `CameraScenes` registers it. When the scene goes, what only its screens
// used goes with it (releaseSceneMemory).
class LRVCameraNavigationController : public ui::NavigationController {
  public:
    static constexpr const char* kStoryboardName = "CameraStoryboard";
    static constexpr const char* kStoryboardIdentifier = "NewCameraGateway";

    using ui::NavigationController::NavigationController;
    ~LRVCameraNavigationController() override;

    // Lets go of what the camera and the editor keep for their next picture: the looks'
    // overlay and source textures, the texture pool's spare ones, the last photo's highlights
    // and the live picture's frames. Made again when the camera opens.
    static void releaseSceneMemory();

    // Leaves the camera for the main tab bar, animated, on tab `tabIndex`.
    void closeWithTabIndex(unsigned long tabIndex);
    void close();
};

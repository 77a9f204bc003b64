#pragma once

#include "platform/ui/NavigationController.h"

// The camera scene: a navigation controller whose root is the camera screen; the camera-roll
// picker and the edit screen are pushed on it. Closing it puts the main tab bar in the
// window.
class LRVCameraNavigationController : public ui::NavigationController {
  public:
    static constexpr const char* kStoryboardName = "CameraStoryboard";
    static constexpr const char* kIdentifier = "NewCameraGateway";

    using ui::NavigationController::NavigationController;

    // Registers the scene "CameraStoryboard" / "NewCameraGateway" (once).
    static void registerStoryboard();

    // Switches the window to the main tab bar at that tab, animated.
    void closeWithTabIndex(unsigned tabIndex);
    void close();
};

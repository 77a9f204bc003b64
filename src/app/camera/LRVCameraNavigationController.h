#pragma once

#include "platform/ui/NavigationController.h"

// The camera scene (root scene 1): a navigation controller whose root is the camera screen;
// the camera-roll picker and the edit screen are pushed on it. Closing it puts the main tab
// bar in the window. `CameraScenes` registers it.
class LRVCameraNavigationController : public ui::NavigationController {
  public:
    static constexpr const char* kStoryboardName = "CameraStoryboard";
    static constexpr const char* kStoryboardIdentifier = "NewCameraGateway";

    using ui::NavigationController::NavigationController;

    // Leaves the camera for the main tab bar, animated, on tab `tabIndex`.
    void closeWithTabIndex(unsigned long tabIndex);
    void close();
};

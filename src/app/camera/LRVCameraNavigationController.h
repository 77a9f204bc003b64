#pragma once

#include "platform/ui/NavigationController.h"

// The navigation controller of the camera scene (root scene 1), from the storyboard
// "CameraStoryboard", identifier "NewCameraGateway".
class LRVCameraNavigationController : public ui::NavigationController {
  public:
    static constexpr const char* kStoryboardName = "CameraStoryboard";
    static constexpr const char* kStoryboardIdentifier = "NewCameraGateway";

    // Registers the storyboard's gateway scene (once).
    static void registerStoryboard();

    // Leaves the camera for the main tab bar, animated, on tab `tabIndex`.
    void closeWithTabIndex(unsigned long tabIndex);
};

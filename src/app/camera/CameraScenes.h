#pragma once

struct CameraPorts;

// The camera feature's scenes made with its ports: the album picker of
// "CameraRollStoryboard".
class CameraScenes {
  public:
    // Each screen the scenes make gets `ports`; registers nothing registered already.
    static void registerScenes(const CameraPorts& ports);
};

#pragma once

#include <memory>

#include "app/camera/CameraRollFlow.h"

// What the camera screens reach outside the feature, wired once by the shell.
struct CameraPorts {
    std::shared_ptr<CameraRollFlow::PhotoLibrary> photoLibrary;
    std::shared_ptr<CameraRollFlow::Log> log;
};

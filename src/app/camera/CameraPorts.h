#pragma once

#include <memory>

#include "app/camera/CameraGuidance.h"
#include "app/camera/CameraRollFlow.h"
#include "app/camera/CaptureFlow.h"
#include "app/camera/EditFilters.h"
#include "app/camera/EditFlow.h"

// What the camera screens reach outside the feature, wired once by the shell.
struct CameraPorts {
    std::shared_ptr<CameraRollFlow::PhotoLibrary> photoLibrary;
    std::shared_ptr<CameraLog> log;
    std::shared_ptr<CaptureFlow::Camera> camera;
    std::shared_ptr<CaptureFlow::Library> library;
    std::shared_ptr<CaptureFlow::Host> host;
    // The edit screen.
    std::shared_ptr<EditFilters> filters;
    std::shared_ptr<EditFlow::Host> edit;
    std::shared_ptr<EditFlow::Album> album;
    std::shared_ptr<EditFlow::Dialogs> dialogs;
    std::shared_ptr<CameraGuidance> guidance;
};

/*
 * Bundles the services of the camera screens in one struct of shared pointers, from which a user
 * such as CameraRollFlow copies just those it needs.
 */
#pragma once

#include <memory>

#include "app/camera/CameraGuidance.h"
#include "app/camera/CameraOnceMarks.h"
#include "app/camera/CameraRollFlow.h"
#include "app/camera/CaptureFlow.h"
#include "app/camera/EditFilters.h"
#include "app/camera/EditFlow.h"

// A shared_ptr member needs no complete type. Nested types such as EditFlow::Host cannot be
// declared this way, hence the includes.
class SignedInMember;
class UsageLogPort;
class WindowOverlay;

// What the camera screens reach outside the feature, wired once by the shell.
struct CameraPorts {
    std::shared_ptr<SignedInMember> member;
    std::shared_ptr<UsageLogPort> log;
    std::shared_ptr<WindowOverlay> overlay;
    std::shared_ptr<CameraOnceMarks> marks;
    std::shared_ptr<CameraRollFlow::PhotoLibrary> photoLibrary;
    std::shared_ptr<CaptureFlow::Library> library;
    std::shared_ptr<CaptureFlow::Host> host;
    // The edit screen.
    std::shared_ptr<EditFilters> filters;
    std::shared_ptr<EditFlow::Host> edit;
    std::shared_ptr<EditFlow::Album> album;
    std::shared_ptr<EditFlow::Dialogs> dialogs;
    std::shared_ptr<CameraGuidance> guidance;
};

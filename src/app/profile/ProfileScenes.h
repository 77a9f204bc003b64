#pragma once

#include "app/social/handover/ProfileHandOvers.h"

struct ProfilePorts;

// The profile feature's scene registry: the profile with its segues, the member lists and
// the profile's settings in the main storyboard, each profile built with the ports.
namespace ProfileScenes {
void registerScenes(const ProfilePorts& ports);
}  // namespace ProfileScenes

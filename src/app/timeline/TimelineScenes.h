#pragma once

#include "app/social/handover/TimelineHandOvers.h"

struct TimelinePorts;

// The timeline feature's scene registry: the popular screen with its segues and their
// destinations in the main storyboard, each popular screen built with the ports.
namespace TimelineScenes {
void registerScenes(TimelinePorts ports);
}  // namespace TimelineScenes

#pragma once

#include "app/social/handover/TimelineHandOvers.h"

struct TimelinePorts;

// The timeline feature's scene registry: the home timeline and the popular screen with their
// segues and their destinations in the main storyboard, each screen built with the ports.
namespace TimelineScenes {
void registerScenes(TimelinePorts ports);
}  // namespace TimelineScenes

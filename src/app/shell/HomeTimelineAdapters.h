#pragma once

struct TimelinePorts;

// The home timeline's port on the timeline kept on the device.
class HomeTimelineAdapters {
  public:
    static void add(TimelinePorts& ports);
};

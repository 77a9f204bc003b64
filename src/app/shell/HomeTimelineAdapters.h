#pragma once

struct TimelinePorts;

// The home timeline's ports on the kept timeline, the banner's setting, the mark a share
// leaves, the photo prefetcher, the account's and the store's observers and the usage log.
class HomeTimelineAdapters {
  public:
    static void add(TimelinePorts& ports);
};

#pragma once

struct SharePorts;

// The share screens of "ShareStoryboard" and their segue, each screen built with the ports.
class ShareScenes {
  public:
    static void registerScenes(SharePorts ports);
};

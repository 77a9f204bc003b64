#pragma once

struct CameraPorts;

// The camera feature's ports on the real camera, photo-library manager, orientation watch,
// account, root scenes, usage log and user defaults, and for the editor on the filter list,
// incentives, filter alerts, web pictures, alerts and the guidance. Each call reaches the shared
// object of that moment.
class CameraPortAdapters {
  public:
    static CameraPorts make();
};

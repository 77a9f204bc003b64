#pragma once

struct CameraPorts;

// The camera feature's ports on the real camera, photo-library manager, orientation watch,
// account, root scenes, usage log and user defaults. Each call reaches the shared object of that
// moment.
class CameraPortAdapters {
  public:
    static CameraPorts make();
};

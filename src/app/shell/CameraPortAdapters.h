#pragma once

struct CameraPorts;

// The camera feature's ports on the photo-library manager, the orientation watch, the root
// scenes, the user defaults and the guidance, and for the editor on the filter list, the filter
// alerts, web pictures and alerts; the member, usage log and overlay are the shared ones. Each
// call reaches the shared object of that moment.
class CameraPortAdapters {
  public:
    static CameraPorts make();
};

#pragma once

#include <string>

// The guidance overlays the edit screen and its panels show once ever.
class CameraGuidance {
  public:
    virtual ~CameraGuidance() = default;
    // Whether the user-defaults flag `key` was still unset; sets it (before anything shows, so
    // that no later appearance shows the same guidance again).
    virtual bool firstTime(const std::string& key) = 0;
    // The guidance overlay of `type` (4 the blur panel, 5 the filters).
    virtual void showGuidance(int type) = 0;
};

#pragma once

#include <string>

// The guidance the edit screen, its panels and its strip show once ever, each remembered by a
// user-defaults flag.
class CameraGuidance {
  public:
    virtual ~CameraGuidance() = default;
    virtual bool seen(const std::string& key) = 0;
    virtual void markSeen(const std::string& key) = 0;
    // The guidance overlay of `type` (4 the blur panel, 5 the filters).
    virtual void showGuidance(int type) = 0;

    // Whether `key` was still unseen; marks it seen before anything shows, so that no later
    // appearance shows the same guidance again.
    bool firstTime(const std::string& key) {
        if (seen(key))
            return false;
        markSeen(key);
        return true;
    }
};

#pragma once

#include <string>

// What the camera screens do once ever (a pop-up shown, a stamp sent), each remembered under
// its key in the user defaults.
class CameraOnceMarks {
  public:
    virtual ~CameraOnceMarks() = default;
    // Whether `key` was marked before; marks it.
    virtual bool markOnce(const std::string& key) = 0;
};

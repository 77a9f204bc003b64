#pragma once

#include <string>

#include "app/usage/UsageEvent.h"
#include "platform/foundation/JsonFwd.h"

// The usage log as the camera screens reach it, and the marks of what was shown once.
class CameraLog {
  public:
    virtual ~CameraLog() = default;
    virtual void stamp(UsageEvent event) = 0;
    virtual void stamp(UsageEvent event, const Json& attributes) = 0;
    // Whether `key` was marked before; marks it.
    virtual bool markOnce(const std::string& key) = 0;
};

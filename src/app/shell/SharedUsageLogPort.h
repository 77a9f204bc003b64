#pragma once

#include "app/usage/UserLogManager.h"
#include "platform/foundation/Json.h"

// A feature's log port on the shared usage log; `Port` declares `stamp(event, attributes)`,
// where null attributes stamp an event with none at all.
template <class Port>
class SharedUsageLogPort : public Port {
  public:
    void stamp(UsageEvent event, const Json& attributes) override {
        if (attributes.is_null())
            UserLogManager::sharedManager().stamp(event);
        else
            UserLogManager::sharedManager().stamp(event, attributes);
    }
};

#pragma once

#include "app/usage/UsageEvent.h"
#include "platform/foundation/JsonFwd.h"

// What a flow needs of the usage log when stamping is all it does with it: the shell wires it
// to the shared usage log, tests to a fake. Null attributes: an event with none at all.
class UsageLogPort {
  public:
    virtual ~UsageLogPort() = default;
    virtual void stamp(UsageEvent event, const Json& attributes) = 0;
};

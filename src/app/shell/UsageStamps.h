#pragma once

#include <cstdint>
#include <optional>

#include "app/usage/UsageEvent.h"
#include "platform/foundation/JsonFwd.h"

class LRVLogTimer;

// The usage log as the feature ports take it.
namespace UsageStamps {
// Null attributes stamp the event with none at all.
void stamp(UsageEvent event, const Json& attributes);
// The member's status (with the time of `stayedTimer`, when given) about the user `target`
// (0 without one).
Json memberStatus(const LRVLogTimer* stayedTimer, std::optional<std::int64_t> target);
}  // namespace UsageStamps

/*
 * Gives an event's enum value as decimal text, so 12 becomes "12".
 */
#include "app/usage/UsageEvent.h"

std::string usageEventCode(UsageEvent event) {
    return std::to_string(static_cast<std::int32_t>(event));
}

/*
 * Sends a usage stamp only if the visits port returns attributes for the seller.
 */
#include "app/points/PointsPorts.h"

#include "app/usage/UsageLogPort.h"
#include "platform/foundation/Json.h"

void PointsPorts::stampSeller(UsageEvent event, std::int64_t seller) const {
    if (auto attributes = visits->sellerAttributes(seller))
        usageLog->stamp(event, *attributes);
}

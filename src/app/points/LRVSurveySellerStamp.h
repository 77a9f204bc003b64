#pragma once

#include <cstdint>

#include "app/usage/UsageEvent.h"

// The usage stamps of the shop application screens: sent only for a shop seller, with
// the member, the seller and the tracking status of that seller (whose record is made
// when missing).
class LRVSurveySellerStamp {
  public:
    // Nothing when `sellerSNSIdentifier` is not a shop seller.
    static void stamp(UsageEvent code, std::int64_t sellerSNSIdentifier);
};

#pragma once

#include <optional>

// Told whenever the member's point balance or its expiry date is set. Both calls are
// optional: the defaults do nothing.
class LRVRewardTransactionManagerObserver {
  public:
    virtual ~LRVRewardTransactionManagerObserver() = default;
    virtual void rewardTransactionDidChangePoint(std::optional<double> point,
                                                 std::optional<double> previousPoint) {}
    // Seconds since 1970.
    virtual void rewardTransactionDidChangePointLimitDate(std::optional<double> limitDate) {}
};

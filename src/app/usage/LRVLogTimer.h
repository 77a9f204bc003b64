#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/KeyedArchive.h"

class LRVLogDateSet;

// Counts the time spent in the foreground (type 0, the application) or on one seller's
// screens (type 1) as a list of intervals; a stop on a later day than the last stop
// starts the list afresh, so only the current day counts.
class LRVLogTimer : public foundation::Coding {
  public:
    enum TimerType : std::uint32_t { Application = 0, Celebrity = 1 };

    LRVLogTimer() = default;
    // No intervals, last access now; the seller's id is kept for type 1 only.
    LRVLogTimer(std::uint32_t timerType, std::optional<std::int64_t> celebrityIdentifier);

    void encodeWithCoder(foundation::KeyedArchiver& coder) const override;
    void initWithCoder(foundation::KeyedUnarchiver& coder) override;

    // Discards an open interval of the same identifier, then opens a new one now.
    void startTrackWithIdentifier(const std::string& identifier);
    // Closes the open interval of the identifier now (nothing when there is none).
    void stopTrackWithIdentifier(const std::string& identifier);
    // The first open interval of the identifier.
    std::shared_ptr<LRVLogDateSet> trackingDateSetWithIdentifier(
        const std::string& identifier) const;
    // The last interval has a start and no end.
    bool isTracking() const;
    // 0 for a negative total, 1 under 30 s, 2 under 60 s, 3 under 180 s, 4 under 300 s,
    // 5 under 600 s, else 6; an open interval counts up to now.
    int stayedTimeType() const;
    // "0" for classes 0 and 1, else the class less one.
    std::string stayedTimeTypeString() const;

    std::uint32_t timerType() const { return timerType_; }
    const std::vector<std::shared_ptr<LRVLogDateSet>>& accessDates() const { return accessDates_; }
    std::optional<double> lastAccessDate() const { return lastAccessDate_; }
    std::optional<std::int64_t> celebrityIdentifierOrNil() const {
        return celebrityIdentifierOrNil_;
    }

  private:
    std::uint32_t timerType_ = Application;
    std::vector<std::shared_ptr<LRVLogDateSet>> accessDates_;
    std::optional<double> lastAccessDate_;
    std::optional<std::int64_t> celebrityIdentifierOrNil_;
};

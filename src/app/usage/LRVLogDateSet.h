/*
 * Plain data for one interval, which LRVLogTimer creates, closes and sums; apart from decoding,
 * only the end can change after construction.
 */
#pragma once

#include <optional>
#include <string>

#include "platform/foundation/KeyedArchive.h"

// One counted interval of a usage timer: open while it has no end.
class LRVLogDateSet : public foundation::Coding {
  public:
    LRVLogDateSet() = default;
    LRVLogDateSet(std::string identifier, double startDate);

    void encodeWithCoder(foundation::KeyedArchiver& coder) const override;
    void initWithCoder(foundation::KeyedUnarchiver& coder) override;

    const std::string& identifier() const { return identifier_; }
    const std::optional<double>& startDate() const { return startDate_; }
    const std::optional<double>& endDateOrNil() const { return endDateOrNil_; }
    void setEndDateOrNil(std::optional<double> v) { endDateOrNil_ = v; }

  private:
    std::string identifier_;
    // Empty after default construction until decoding fills it; without it the timer treats the
    // interval as neither open nor countable.
    std::optional<double> startDate_;
    std::optional<double> endDateOrNil_;
};

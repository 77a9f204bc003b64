#pragma once

#include <optional>

#include <nlohmann/json_fwd.hpp>

// A point balance as one answer reports it, with the date it expires.
class LRVPoint {
  public:
    LRVPoint() = default;
    LRVPoint(std::optional<double> point, double expireDate)
        : point_(point), expireDate_(expireDate) {}
    // "point"; the limit from "pointExpireLimit", else "expireDate", else the epoch.
    static LRVPoint initWithJSON(const nlohmann::json& answer);

    const std::optional<double>& point() const { return point_; }
    // Seconds since 1970.
    double expireDate() const { return expireDate_; }

  private:
    std::optional<double> point_;
    double expireDate_ = 0;
};

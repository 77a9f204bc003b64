#pragma once

#include <optional>
#include <string>

namespace foundation {

// A time zone by its identifier ("GMT", "UTC", "Asia/Tokyo"). The system zone comes
// from the setting "timeZone", else $TZ, else the host's zone; "current" is the same
// zone (the application never changes it at run time).
class TimeZone {
  public:
    static TimeZone gmt();
    static TimeZone utc();
    static TimeZone system();
    static TimeZone current();
    // nullopt for an identifier the time-zone database does not know.
    static std::optional<TimeZone> named(const std::string& identifier);
    // A fixed offset east of GMT ("GMT+0900").
    static TimeZone withSecondsFromGMT(int seconds);

    const std::string& identifier() const { return identifier_; }
    // The offset from GMT in whole seconds at `date` (seconds since 1970), daylight
    // saving included.
    int secondsFromGMT(double date) const;
    // The offset at the present moment of the clock.
    int secondsFromGMT() const;

    bool operator==(const TimeZone&) const = default;

  private:
    explicit TimeZone(std::string identifier) : identifier_(std::move(identifier)) {}
    std::string identifier_;
};

}  // namespace foundation

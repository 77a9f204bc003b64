#pragma once

namespace foundation {

// Where "now" comes from. The program runs on the real clock; tests install the manual
// clock, so that timers, delays and animations happen exactly when a test advances time.
class Clock {
  public:
    virtual ~Clock() = default;
    // Seconds since 1970-01-01 00:00:00 UTC.
    virtual double now() const = 0;
    virtual bool isManual() const { return false; }

    static Clock& current();
    // Installs the real clock (the default).
    static void useReal();
    // Installs the manual clock, set to `start` (seconds since 1970), and returns it.
    static class ManualClock& useManual(double start = kManualStart);

    // 2026-01-01 00:00:00 UTC: a fixed, ordinary start for tests.
    static constexpr double kManualStart = 1767225600.0;
};

class RealClock final : public Clock {
  public:
    double now() const override;
};

class ManualClock final : public Clock {
  public:
    double now() const override;
    bool isManual() const override { return true; }
    void set(double secondsSince1970);
};

}  // namespace foundation

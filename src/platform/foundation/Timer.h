#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace foundation {

// A timer on the main run loop. The run loop keeps a scheduled timer alive until it is
// invalidated (or, for a one-shot timer, until it has fired).
class Timer : public std::enable_shared_from_this<Timer> {
  public:
    using Block = std::function<void(Timer&)>;

    static std::shared_ptr<Timer> scheduledTimer(double interval, bool repeats, Block block);

    void invalidate();
    bool isValid() const { return valid_; }
    // Fires now, outside the schedule; a one-shot timer is then invalid.
    void fire();
    double timeInterval() const { return interval_; }
    double fireDate() const { return fireDate_; }

    Timer(double interval, bool repeats, Block block);

  private:
    void scheduleAt(double when);

    double interval_;
    bool repeats_;
    Block block_;
    bool valid_ = true;
    double fireDate_ = 0;
    std::uint64_t scheduled_ = 0;
};

}  // namespace foundation

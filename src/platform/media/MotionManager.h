#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "platform/media/MotionSource.h"

namespace foundation {
class Timer;
}

namespace media {

struct MotionSample {
    double timestamp = 0;  // the clock's time of the reading
    MotionVector value;
};

// Gyroscope and accelerometer updates at set intervals (1/30 s and 0.1 s unless changed),
// delivered on the main thread by timers on the main run loop. A tick without a reading
// (a missing sample) calls nothing. Starting again replaces the handler.
class MotionManager {
  public:
    using Handler = std::function<void(const MotionSample&)>;

    explicit MotionManager(std::shared_ptr<MotionSource> source = MotionSource::systemSource());
    ~MotionManager();
    MotionManager(const MotionManager&) = delete;
    MotionManager& operator=(const MotionManager&) = delete;

    bool isGyroAvailable() const;
    bool isGyroActive() const { return gyroTimer_ != nullptr; }
    double gyroUpdateInterval() const { return gyroInterval_; }
    void setGyroUpdateInterval(double seconds);
    void startGyroUpdates(Handler handler);
    void stopGyroUpdates();
    const std::optional<MotionSample>& gyroData() const { return gyroData_; }

    bool isAccelerometerAvailable() const;
    bool isAccelerometerActive() const { return accelTimer_ != nullptr; }
    double accelerometerUpdateInterval() const { return accelInterval_; }
    void setAccelerometerUpdateInterval(double seconds);
    void startAccelerometerUpdates(Handler handler);
    void stopAccelerometerUpdates();
    const std::optional<MotionSample>& accelerometerData() const { return accelData_; }

  private:
    std::shared_ptr<MotionSource> source_;
    double gyroInterval_ = 1.0 / 30.0;
    double accelInterval_ = 0.1;
    std::shared_ptr<foundation::Timer> gyroTimer_;
    std::shared_ptr<foundation::Timer> accelTimer_;
    std::optional<MotionSample> gyroData_;
    std::optional<MotionSample> accelData_;
};

}  // namespace media

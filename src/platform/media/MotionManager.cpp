/*
 * Polls a motion source on two independent repeating timers, one for each sensor. A start call
 * stops the sensor's old timer, checks that the source has the sensor, then schedules a timer
 * whose ticks stamp a reading, store it and pass it to the handler.
 */
#include "platform/media/MotionManager.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Timer.h"

namespace media {

MotionManager::MotionManager(std::shared_ptr<MotionSource> source) : source_(std::move(source)) {}

// The timer blocks capture this, so both timers must be invalidated before the members go.
MotionManager::~MotionManager() {
    stopGyroUpdates();
    stopAccelerometerUpdates();
}

bool MotionManager::isGyroAvailable() const {
    return source_ && source_->hasGyroscope();
}

bool MotionManager::isAccelerometerAvailable() const {
    return source_ && source_->hasAccelerometer();
}

// Zero, negative and NaN values leave the interval as it was. A running timer keeps its interval,
// since startGyroUpdates reads it when scheduling.
void MotionManager::setGyroUpdateInterval(double seconds) {
    if (seconds > 0)
        gyroInterval_ = seconds;
}

void MotionManager::setAccelerometerUpdateInterval(double seconds) {
    if (seconds > 0)
        accelInterval_ = seconds;
}

void MotionManager::startGyroUpdates(Handler handler) {
    stopGyroUpdates();
    if (!isGyroAvailable()) {
        return;
    }
    gyroTimer_ = foundation::Timer::scheduledTimer(
        gyroInterval_, true, [this, handler = std::move(handler)](foundation::Timer&) {
            // A missing reading leaves gyroData_ at the previous sample, so its timestamp tells
            // its age.
            if (auto reading = source_->nextGyroscope()) {
                gyroData_ = MotionSample{foundation::Clock::current().now(), *reading};
                if (handler)
                    handler(*gyroData_);
            }
        });
}

void MotionManager::stopGyroUpdates() {
    if (gyroTimer_) {
        gyroTimer_->invalidate();
        gyroTimer_.reset();
    }
}

void MotionManager::startAccelerometerUpdates(Handler handler) {
    stopAccelerometerUpdates();
    if (!isAccelerometerAvailable()) {
        return;
    }
    accelTimer_ = foundation::Timer::scheduledTimer(
        accelInterval_, true, [this, handler = std::move(handler)](foundation::Timer&) {
            if (auto reading = source_->nextAccelerometer()) {
                accelData_ = MotionSample{foundation::Clock::current().now(), *reading};
                if (handler)
                    handler(*accelData_);
            }
        });
}

void MotionManager::stopAccelerometerUpdates() {
    if (accelTimer_) {
        accelTimer_->invalidate();
        accelTimer_.reset();
    }
}

}  // namespace media

/*
 * Keeps the last known way the phone is held, worked out from gravity samples. start() subscribes,
 * each sample goes through orientationForAcceleration() with the stored value as its fallback, and
 * stop() ends sampling but leaves the last value readable.
 */
#include "app/camera/LRVOrientationManager.h"

#include <cmath>

#include "platform/foundation/Shared.h"
#include "platform/media/MotionManager.h"

LRVOrientationManager& LRVOrientationManager::sharedManager() {
    return foundation::Shared<LRVOrientationManager>::instance();
}

LRVOrientationManager::~LRVOrientationManager() {
    if (motionManager_)
        motionManager_->stopAccelerometerUpdates();
}

void LRVOrientationManager::start() {
    if (!motionManager_)
        motionManager_ = std::make_shared<media::MotionManager>();
    motionManager_->setAccelerometerUpdateInterval(0.1);
    if (!motionManager_->isAccelerometerAvailable())
        return;
    // Captured weakly so the handler does not keep the manager alive.
    std::weak_ptr<LRVOrientationManager> weak = weak_from_this();
    motionManager_->startAccelerometerUpdates([weak](const media::MotionSample& sample) {
        if (auto self = weak.lock())
            self->orientation_ = orientationForAcceleration(sample.value, self->orientation_);
    });
}

void LRVOrientationManager::stop() {
    if (motionManager_)
        motionManager_->stopAccelerometerUpdates();
    motionManager_.reset();
}

std::int32_t LRVOrientationManager::orientationForAcceleration(const media::MotionVector& g,
                                                               std::int32_t current) {
    // Flat is tested first: x and y are then close to zero and their angle means little.
    if (g.z > 0 && std::fabs(g.z - 1) < 0.02)
        return 6;
    if (g.z < 0 && std::fabs(g.z + 1) < 0.02)
        return 5;
    // Upright, gravity (0, -1) gives about -1.57 and returns 1.
    const double a = std::atan2(g.y, g.x);
    if (a >= -2.25 && a <= -0.75)
        return 1;
    if (a >= -0.75 && a <= 0.75)
        return 4;
    if (a >= 0.75 && a <= 2.25)
        return 2;
    if (a <= -2.25 || a >= 2.25)
        return 3;
    // The bands cover every angle, so only a NaN gets here.
    return current;
}

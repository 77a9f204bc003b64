#pragma once

#include <cstdint>
#include <memory>

namespace foundation {
template <class T>
class Shared;
}
namespace media {
class MotionManager;
struct MotionVector;
}  // namespace media

// How the phone is held, told by the accelerometer whatever the screen's orientation (the
// camera screen stays in portrait). Values: 0 not yet known, 1 portrait, 2 upside down,
// 3 landscape left, 4 landscape right, 5 face up, 6 face down.
class LRVOrientationManager : public std::enable_shared_from_this<LRVOrientationManager> {
  public:
    static LRVOrientationManager& sharedManager();
    ~LRVOrientationManager();

    // Samples the accelerometer every 0.1 s on the main thread (when there is one).
    void start();
    void stop();

    std::int32_t orientation() const { return orientation_; }
    void setOrientation(std::int32_t orientation) { orientation_ = orientation; }
    const std::shared_ptr<media::MotionManager>& motionManager() const { return motionManager_; }
    void setMotionManager(const std::shared_ptr<media::MotionManager>& manager) {
        motionManager_ = manager;
    }

    // The orientation one sample gives; `current` when the sample fits no band.
    static std::int32_t orientationForAcceleration(const media::MotionVector& gravity,
                                                   std::int32_t current);

  private:
    friend class foundation::Shared<LRVOrientationManager>;
    LRVOrientationManager() = default;

    std::int32_t orientation_ = 0;
    std::shared_ptr<media::MotionManager> motionManager_;
};

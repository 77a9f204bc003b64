#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/foundation/Error.h"

namespace media {

// A three-axis reading: rad/s for the gyroscope, g for the accelerometer.
struct MotionVector {
    double x = 0;
    double y = 0;
    double z = 0;
    bool operator==(const MotionVector&) const = default;
};

// Where motion readings come from. The system's source is the replay file named by the
// setting "motion.replayFile" when there is one; otherwise this machine has no sensors.
// Tests install their own.
class MotionSource {
  public:
    virtual ~MotionSource() = default;
    virtual bool hasGyroscope() const = 0;
    virtual bool hasAccelerometer() const = 0;
    // The next reading; nullopt when there is none (a missing sample).
    virtual std::optional<MotionVector> nextGyroscope() = 0;
    virtual std::optional<MotionVector> nextAccelerometer() = 0;

    static std::shared_ptr<MotionSource> systemSource();
    static void setSystemSource(std::shared_ptr<MotionSource> source);
};

// Replays recorded readings in order, one per update; after the last one, readings are
// missing (or, when looping, start again).
class ReplayMotionSource : public MotionSource {
  public:
    ReplayMotionSource(std::vector<MotionVector> gyroscope, std::vector<MotionVector> accelerometer,
                       bool loop = false);
    // A JSON file: {"gyroscope": [[x,y,z], …], "accelerometer": [[x,y,z], …], "loop": false}.
    // nullptr and `error` when it cannot be read.
    static std::shared_ptr<ReplayMotionSource> fromFile(const std::filesystem::path& path,
                                                        foundation::Error* error = nullptr);

    bool hasGyroscope() const override { return !gyroscope_.empty(); }
    bool hasAccelerometer() const override { return !accelerometer_.empty(); }
    std::optional<MotionVector> nextGyroscope() override;
    std::optional<MotionVector> nextAccelerometer() override;

  private:
    std::optional<MotionVector> next(const std::vector<MotionVector>& samples, std::size_t& index);

    std::mutex mutex_;
    std::vector<MotionVector> gyroscope_;
    std::vector<MotionVector> accelerometer_;
    bool loop_;
    std::size_t gyroIndex_ = 0;
    std::size_t accelIndex_ = 0;
};

}  // namespace media

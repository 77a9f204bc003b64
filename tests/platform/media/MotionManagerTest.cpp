/*
 * Drives the motion manager with replayed readings in place of sensors. The readings come from a
 * source installed for the whole system, one passed to the constructor or a file named in Config,
 * and the first and last have to be in place before the manager is built. Each sensor ticks at its
 * own interval as advance moves the clock.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "platform/foundation/Config.h"
#include "platform/media/MotionManager.h"
#include "support/TestFixture.h"

using namespace media;

namespace {

class MotionManagerTest : public testsupport::Fixture {};

TEST_F(MotionManagerTest, NoSensorsOnThisMachineByDefault) {
    MotionManager manager;
    EXPECT_FALSE(manager.isGyroAvailable());
    EXPECT_FALSE(manager.isAccelerometerAvailable());
    int calls = 0;
    manager.startGyroUpdates([&](const MotionSample&) { ++calls; });
    // Starting without a gyroscope is ignored: the manager stays inactive and holds no pending
    // ticks.
    EXPECT_FALSE(manager.isGyroActive());
    advance(1);
    EXPECT_EQ(calls, 0);
}

TEST_F(MotionManagerTest, GyroscopeAndAccelerometerTickAtTheirIntervals) {
    MotionSource::setSystemSource(
        std::make_shared<ReplayMotionSource>(std::vector<MotionVector>(100, {0.1, 0.2, 0.3}),
                                             std::vector<MotionVector>(100, {0, 0, -1})));
    MotionManager manager;
    ASSERT_TRUE(manager.isGyroAvailable());
    ASSERT_TRUE(manager.isAccelerometerAvailable());
    EXPECT_DOUBLE_EQ(manager.gyroUpdateInterval(), 1.0 / 30.0);
    EXPECT_DOUBLE_EQ(manager.accelerometerUpdateInterval(), 0.1);

    std::vector<MotionSample> gyro, accel;
    manager.startGyroUpdates([&](const MotionSample& s) { gyro.push_back(s); });
    manager.startAccelerometerUpdates([&](const MotionSample& s) { accel.push_back(s); });
    // The small extra lets the tick due at 1.0 count even if thirty steps of 1/30 add up to
    // slightly more.
    advance(1.0 + 1e-6);
    EXPECT_EQ(gyro.size(), 30u);
    EXPECT_EQ(accel.size(), 10u);
    EXPECT_EQ(gyro[0].value, (MotionVector{0.1, 0.2, 0.3}));
    EXPECT_NEAR(gyro[1].timestamp - gyro[0].timestamp, 1.0 / 30.0, 1e-6);  // times near 1.7e9 s
    EXPECT_EQ(manager.accelerometerData()->value, (MotionVector{0, 0, -1}));

    manager.stopGyroUpdates();
    advance(0.5);
    EXPECT_EQ(gyro.size(), 30u);
    // Half a second at 0.1 adds five readings to the ten, so stopping one sensor leaves the other
    // ticking.
    EXPECT_EQ(accel.size(), 15u);
}

TEST_F(MotionManagerTest, ReplayEndsWithMissingSamplesUnlessLooping) {
    auto once = std::make_shared<ReplayMotionSource>(
        std::vector<MotionVector>{{1, 0, 0}, {2, 0, 0}}, std::vector<MotionVector>{});
    MotionManager manager(once);
    EXPECT_FALSE(manager.isAccelerometerAvailable());
    std::vector<double> xs;
    manager.setGyroUpdateInterval(0.5);
    manager.startGyroUpdates([&](const MotionSample& s) { xs.push_back(s.value.x); });
    advance(2.0);
    // Four ticks fall due in 2.0 seconds but there are two readings; a tick without a reading does
    // not call the handler. The looping source below fills the same four ticks by starting over.
    EXPECT_EQ(xs, (std::vector<double>{1, 2}));

    MotionManager looping(std::make_shared<ReplayMotionSource>(
        std::vector<MotionVector>{{1, 0, 0}, {2, 0, 0}}, std::vector<MotionVector>{}, true));
    xs.clear();
    looping.setGyroUpdateInterval(0.5);
    looping.startGyroUpdates([&](const MotionSample& s) { xs.push_back(s.value.x); });
    advance(2.0);
    EXPECT_EQ(xs, (std::vector<double>{1, 2, 1, 2}));
}

TEST_F(MotionManagerTest, ReplayFileFromSettings) {
    const auto path = sandbox() / "motion.json";
    std::ofstream(path)
        << R"({"gyroscope": [[0.5, "0.25", null], [1, 2]], "accelerometer": [[0, 0, 1]]})";
    foundation::Config::shared().set("motion.replayFile", path.string());
    MotionManager manager;
    ASSERT_TRUE(manager.isGyroAvailable());
    std::vector<MotionVector> seen;
    manager.startGyroUpdates([&](const MotionSample& s) { seen.push_back(s.value); });
    advance(0.1);
    // Three ticks fit into 0.1 seconds at the default interval, so the count of 2 comes from the
    // file's length.
    ASSERT_EQ(seen.size(), 2u);
    // A number written as a string is read as that number, and null as 0.
    EXPECT_EQ(seen[0], (MotionVector{0.5, 0.25, 0}));
    EXPECT_EQ(seen[1], (MotionVector{0, 0, 0}));  // a malformed reading reads as zeros

    foundation::Error error;
    std::ofstream(sandbox() / "bad.json") << "[1,2";
    EXPECT_FALSE(ReplayMotionSource::fromFile(sandbox() / "bad.json", &error));
    EXPECT_FALSE(error.localizedDescription().empty());
    EXPECT_FALSE(ReplayMotionSource::fromFile(sandbox() / "missing.json"));
}

}  // namespace

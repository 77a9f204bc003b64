/*
 * Checks how a gravity vector becomes one of the orientation codes 1 to 6, and how the shared
 * manager applies that to a scripted accelerometer. The first test calls the static classifier
 * with a table of vectors and needs no device. The others take the singleton through start,
 * simulated time and stop, and read the last value it holds.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/camera/CameraTestSupport.h"
#include "app/camera/LRVOrientationManager.h"
#include "platform/media/MotionManager.h"

namespace {

struct Sample {
    const char* name;
    media::MotionVector gravity;
    std::int32_t expected;
};

// A gravity in the phone's plane at angle a (atan2(y, x) = a).
media::MotionVector at(double a, double z = 0) {
    return {std::cos(a), std::sin(a), z};
}

TEST(LRVOrientationManager, ClassifiesEachSampleByItsBand) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // In the phone's plane the angle atan2(y, x) decides: gravity {0, -1, 0} is at about -1.57,
    // between -2.25 and -0.75, so it gives 1. The fallback passed below is 7, outside the codes 1
    // to 6, so a kept value can't be taken for a classified one.
    const Sample samples[] = {
        {"portrait", {0, -1, 0}, 1},
        {"landscape right", {1, 0, 0}, 4},
        {"upside down", {0, 1, 0}, 2},
        {"landscape left", {-1, 0, 0}, 3},
        {"edge -0.75 is portrait", at(-0.75), 1},
        {"edge 0.75 is landscape right", at(0.75), 4},
        {"edge 2.25 is upside down", at(2.25), 2},
        {"edge -2.25 is portrait", at(-2.25), 1},
        {"just past 2.25 is landscape left", at(2.2501), 3},
        {"z 0.985 is face down", {0, -0.1, 0.985}, 6},
        {"z 0.975 goes by the plane", {0, -0.2, 0.975}, 1},
        {"z -0.99 is face up", {0.1, 0, -0.99}, 5},
        {"z -1.03 goes by the plane", {0, 0.2, -1.03}, 2},
        {"not a number keeps the value", {nan, nan, 0}, 7},
    };
    for (const auto& s : samples)
        EXPECT_EQ(LRVOrientationManager::orientationForAcceleration(s.gravity, 7), s.expected)
            << s.name;
}

class LRVOrientationManagerTest : public cameratest::CameraFixture {};

TEST_F(LRVOrientationManagerTest, SamplesEveryTenthOfASecondAndKeepsTheValueWhenStopped) {
    // One sample is used per 0.1 s tick. The third isn't used up during the stopped second: it
    // arrives after the restart, where 0.99 on z gives 6.
    gyroscope({}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 0.99}});
    auto& manager = LRVOrientationManager::sharedManager();
    EXPECT_EQ(manager.orientation(), 0);
    manager.start();
    ASSERT_TRUE(manager.motionManager());
    EXPECT_DOUBLE_EQ(manager.motionManager()->accelerometerUpdateInterval(), 0.1);
    advance(0.1);
    EXPECT_EQ(manager.orientation(), 1);
    advance(0.1);
    EXPECT_EQ(manager.orientation(), 4);
    manager.stop();
    EXPECT_FALSE(manager.motionManager());
    advance(1);
    EXPECT_EQ(manager.orientation(), 4);
    manager.start();
    advance(0.1);
    EXPECT_EQ(manager.orientation(), 6);
}

TEST_F(LRVOrientationManagerTest, WithoutAnAccelerometerTheValueStaysUnknown) {
    auto& manager = LRVOrientationManager::sharedManager();
    manager.start();
    advance(1);
    EXPECT_EQ(manager.orientation(), 0);
    manager.stop();
}

}  // namespace

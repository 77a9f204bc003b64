/*
 * Drives the shared camera with simulated capture devices, a replayed gyroscope and a clock that
 * the tests move by hand. Each test sets up hardware and stored settings first and then calls
 * camera(), because the camera reads both when it first comes up. A recording delegate notes the
 * callbacks in order along with the number of motion samples seen so far. The tests compare that
 * record with the device state, the user defaults and the usage stamps. Still pictures arrive
 * through the main loop and are awaited with runUntil, while the self-timer and the motion samples
 * follow the clock.
 */
#include <gtest/gtest.h>

#include "app/camera/CameraTestSupport.h"
#include "app/camera/LRVCamera.h"
#include "app/camera/LRVCameraDelegate.h"
#include "app/shell/SharedPorts.h"
#include "app/uikit/UikitTestSupport.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/media/CaptureDevice.h"
#include "platform/media/CaptureSession.h"
#include "platform/media/MotionManager.h"
#include "platform/media/StillImageOutput.h"
#include "platform/ui/CaptureVideoPreviewLayer.h"

namespace {

using cameratest::shaky;
using cameratest::steady;
using media::MotionVector;

// Writes down what the camera tells it, in order.
class CameraRecordingDelegate : public LRVCameraDelegate {
  public:
    // Motion samples are counted in `samples` and not logged, so tests can compare the log without
    // an entry for each of them.
    std::vector<std::string> log;
    int samples = 0;
    // The sample at which each capture started (1 = the first sample after the shot).
    std::vector<int> capturedAt;
    // Counted like capturedAt: the value is the number of samples the delegate had been told about
    // when the failure came.
    std::vector<int> failedAt;
    std::vector<std::optional<foundation::Error>> errors;
    std::vector<std::vector<std::uint8_t>> shots;
    // The point offered for a focus pass. It is off centre and uneven, so a swapped or default
    // coordinate would show in the device's point of interest.
    std::optional<ui::Point> point = ui::Point{0.25, 0.75};
    int pointRequests = 0;

    void cameraIsShotting(LRVCamera&) override {
        log.push_back("shotting");
        // The camera reports a sample before acting on it, so a capture set off by the 20th sample
        // is noted as 20.
        capturedAt.push_back(samples);
    }
    void cameraTimerDidChangedWithTimerCount(std::int32_t count, LRVCamera&) override {
        log.push_back("timer " + std::to_string(count));
    }
    void didSelectCameraTimer(LRVCamera&) override { log.push_back("selected timer"); }
    void failedToTakeAShotWithError(const std::optional<foundation::Error>& error,
                                    LRVCamera&) override {
        log.push_back("failed");
        failedAt.push_back(samples);
        errors.push_back(error);
    }
    void succeedToTakeAShotWithData(const std::vector<std::uint8_t>& data, LRVCamera&) override {
        log.push_back("succeeded");
        shots.push_back(data);
    }
    // Steady and shaky samples share one counter, which gives the position in the replayed
    // sequence whatever the mix.
    void didDetectCameraNotShake(LRVCamera&) override { ++samples; }
    void didDetectCameraShake(LRVCamera&) override { ++samples; }
    void didStartCheckHandShake(LRVCamera&) override { log.push_back("watch started"); }
    void didStopCheckHandShake(LRVCamera&) override { log.push_back("watch stopped"); }
    // The number of requests also tells how many focus passes the anti-shake wait has started.
    std::optional<ui::Point> currentPointOfInterest(LRVCamera&) override {
        ++pointRequests;
        return point;
    }
};

class LRVCameraTest : public cameratest::CameraFixture {
  protected:
    void SetUp() override {
        CameraFixture::SetUp();
        delegate = std::make_shared<CameraRecordingDelegate>();
    }

    // The first call in a test brings the camera up with the devices and defaults of that moment,
    // so install(), gyroscope() and stored settings belong before it. Later calls return the same
    // camera and set the same delegate again.
    LRVCamera& camera() {
        auto& c = LRVCamera::sharedCamera();
        c.setDelegate(delegate);
        c.setUsageLog(SharedPorts::usageLog());
        return c;
    }
    bool has(const std::string& entry) const {
        return std::find(delegate->log.begin(), delegate->log.end(), entry) != delegate->log.end();
    }
    // One gyroscope sample (the watch samples every 1/30 s).
    void sample() { advance(1.0 / 30.0); }

    std::shared_ptr<CameraRecordingDelegate> delegate;
};

TEST_F(LRVCameraTest, FirstStartRegistersTheDefaultsAndReadsTheSettings) {
    install();
    auto& defaults = foundation::UserDefaults::standard();
    // Stored before camera() is called, to show that saved values win over the registered
    // defaults.
    defaults.setBool(true, LRVCamera::kGridKey);
    defaults.setInteger(5, LRVCamera::kTimerKey);
    auto& c = camera();
    EXPECT_TRUE(c.isGridModeOn());
    EXPECT_EQ(c.timerSeconds(), 5);
    EXPECT_TRUE(c.isSaveModeOn());
    EXPECT_FALSE(c.isFrontCamera());
    EXPECT_FALSE(c.isAntiShakeModeOn());
    // The registered default is the number 1, not the boolean true, and the comparison as Json
    // tells them apart.
    EXPECT_EQ(defaults.objectForKey(LRVCamera::kImageSaveKey), Json(1));
    // The flash default follows the device: 2 for a camera with an automatic flash.
    EXPECT_EQ(defaults.integerForKey(LRVCamera::kFlashModeKey), 2);
    EXPECT_EQ(c.flashMode(), 2);
    EXPECT_TRUE(c.supportAutoFocus());
    EXPECT_TRUE(c.supportAutoExposure());
    EXPECT_EQ(c.device()->focusMode(), media::FocusMode::ContinuousAutoFocus);
    EXPECT_EQ(c.device()->whiteBalanceMode(), media::WhiteBalanceMode::ContinuousAutoWhiteBalance);
    EXPECT_EQ(c.captureSession()->sessionPreset(), media::kSessionPresetPhoto);
    EXPECT_EQ(c.captureSession()->output(), c.imageOutput());
    // Registered values are never written.
    EXPECT_FALSE(defaults.persistentValues().contains(LRVCamera::kImageSaveKey));

    // The preview is made once; a second frame is ignored.
    auto preview = c.previewWithFrame(ui::Rect(0, 0, 320, 408));
    EXPECT_EQ(c.previewWithFrame(ui::Rect(0, 0, 10, 10)), preview);
    EXPECT_EQ(preview->frame(), ui::Rect(0, 0, 320, 408));
    EXPECT_EQ(preview->videoGravity(), ui::LayerVideoGravity::ResizeAspectFill);
}

TEST_F(LRVCameraTest, SettersStoreAndStampAsTheyShould) {
    install();
    // Gives the device a gyroscope; without one, turning anti-shake on would neither start the
    // watch nor leave a stamp.
    gyroscope({steady()});
    auto& c = camera();
    auto& defaults = foundation::UserDefaults::standard();
    // The order of these calls is the order of the stamps expected below.
    c.setIsGridModeOn(true);
    c.setIsSaveModeOn(false);
    c.setTimerSeconds(10);
    c.setIsAntiShakeModeOn(true);
    c.setFlashMode(1);
    EXPECT_TRUE(defaults.boolForKey(LRVCamera::kGridKey));
    EXPECT_FALSE(defaults.boolForKey(LRVCamera::kImageSaveKey));
    EXPECT_EQ(defaults.integerForKey(LRVCamera::kTimerKey), 10);
    EXPECT_TRUE(defaults.boolForKey(LRVCamera::kAntiShakeKey));
    EXPECT_EQ(defaults.integerForKey(LRVCamera::kFlashModeKey), 1);
    EXPECT_EQ(c.device()->flashMode(), media::FlashMode::On);
    EXPECT_TRUE(has("selected timer"));
    EXPECT_TRUE(c.motionManager()->isGyroActive());

    const auto found = uikittest::stamps();
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"4150", "1"}, {"4120", "0"}, {"4100", "10"}, {"4140", "1"}, {"4080", "1"}};
    // Stops the test on a different size, since the loop would otherwise index past the end of
    // `found`.
    ASSERT_EQ(found.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(found[i].name, uikittest::eventName(expected[i].first)) << i;
        EXPECT_EQ(found[i].attributes.value("type", ""), expected[i].second) << i;
    }
}

TEST_F(LRVCameraTest, AFlashChangeNeedsTheLockAndCyclesThroughTheModes) {
    auto [device, source] = install();
    auto& c = camera();
    // The list ends with Auto on purpose: the refused change to On below can be seen because
    // device and defaults still hold 2.
    const std::pair<std::int32_t, media::FlashMode> modes[] = {
        {0, media::FlashMode::Off}, {1, media::FlashMode::On}, {2, media::FlashMode::Auto}};
    for (const auto& [mode, expected] : modes) {
        c.setFlashMode(mode);
        EXPECT_EQ(device->flashMode(), expected);
    }
    // A refused lock keeps the new value in memory only, and stamps nothing.
    const auto before = uikittest::stamps().size();
    source->failLocking(foundation::Error("AVFoundationErrorDomain", -11852));
    c.setFlashMode(1);
    EXPECT_EQ(c.flashMode(), 1);
    EXPECT_EQ(device->flashMode(), media::FlashMode::Auto);
    EXPECT_EQ(foundation::UserDefaults::standard().integerForKey(LRVCamera::kFlashModeKey), 2);
    EXPECT_EQ(uikittest::stamps().size(), before);
}

TEST_F(LRVCameraTest, ASwitchToACameraWithoutFlashLeavesZeroInMemoryOnly) {
    auto [back, front] = installPair(/*frontHasFlash=*/false);
    // Stored before the camera comes up, so 1 is the user's own choice and not the default taken
    // from the device.
    foundation::UserDefaults::standard().setInteger(1, LRVCamera::kFlashModeKey);
    auto& c = camera();
    EXPECT_EQ(c.flashMode(), 1);
    // The front camera has no flash, so the mode in use drops to 0. The stored 1 must survive,
    // because switching back restores the mode from it.
    c.switchCamera();
    EXPECT_TRUE(c.isFrontCamera());
    EXPECT_EQ(c.device(), front);
    EXPECT_EQ(c.captureSession()->input(), front);
    EXPECT_FALSE(c.hasFlash());
    EXPECT_EQ(c.flashMode(), 0);
    EXPECT_EQ(foundation::UserDefaults::standard().integerForKey(LRVCamera::kFlashModeKey), 1);
    EXPECT_TRUE(foundation::UserDefaults::standard().boolForKey(LRVCamera::kFrontCameraKey));
    c.switchCamera();
    EXPECT_EQ(c.flashMode(), 1);
    const auto found = uikittest::stamps();
    // Two switches leave two stamps, "2" for the front camera and "1" for the back. The flash mode
    // changing along with them leaves none.
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].attributes.value("type", ""), "2");
    EXPECT_EQ(found[1].attributes.value("type", ""), "1");
}

TEST_F(LRVCameraTest, ACameraLeftByASwitchNoLongerReachesTheCamera) {
    auto [back, front] = installPair(true);
    auto& c = camera();
    // Starts a pass on the back camera, so that the adjusting flag is set when the switch happens.
    c.autoShotAfterSettingFocusAndExposure({0.5, 0.5});
    ASSERT_TRUE(c.adjustingFocus());
    c.switchCamera();
    // Going from adjusting to not adjusting is what ends a pass. Coming from the camera no longer
    // in use, it must leave the flag alone, or the old device could finish a pass of the new one.
    back->reportAdjusting(media::AdjustingProperty::Focus, true);
    back->reportAdjusting(media::AdjustingProperty::Focus, false);
    EXPECT_TRUE(c.adjustingFocus());
    // The selected camera still does.
    front->reportAdjusting(media::AdjustingProperty::Focus, true);
    front->reportAdjusting(media::AdjustingProperty::Focus, false);
    EXPECT_FALSE(c.adjustingFocus());
}

TEST_F(LRVCameraTest, AFocusPassSetsThePointAndLocksWhenItEnds) {
    auto [device, source] = install();
    auto& c = camera();
    c.autoShotAfterSettingFocusAndExposure({0.3, 0.6});
    EXPECT_EQ(device->focusPointOfInterest(), (media::PointOfInterest{0.3, 0.6}));
    EXPECT_EQ(device->exposurePointOfInterest(), (media::PointOfInterest{0.3, 0.6}));
    // Focus runs once and stops by itself, while exposure keeps adapting until its own end is
    // reported. That is why the two modes differ during the pass.
    EXPECT_EQ(device->focusMode(), media::FocusMode::AutoFocus);
    EXPECT_EQ(device->exposureMode(), media::ExposureMode::ContinuousAutoExposure);
    EXPECT_TRUE(c.adjustingFocus());
    EXPECT_TRUE(c.adjustingExposure());

    device->reportAdjusting(media::AdjustingProperty::Focus, true);
    device->reportAdjusting(media::AdjustingProperty::Focus, false);
    // Focus and exposure lock separately: the end of one must not freeze the other, which may
    // still be adjusting.
    EXPECT_EQ(device->focusMode(), media::FocusMode::Locked);
    EXPECT_EQ(device->exposureMode(), media::ExposureMode::ContinuousAutoExposure);
    device->reportAdjusting(media::AdjustingProperty::Exposure, true);
    device->reportAdjusting(media::AdjustingProperty::Exposure, false);
    EXPECT_EQ(device->exposureMode(), media::ExposureMode::Locked);
    // No shot was waiting: none is taken.
    EXPECT_FALSE(has("shotting"));
}

TEST_F(LRVCameraTest, TheSelfTimerCountsDownOnTheClockAndASecondShotRestartsIt) {
    auto [device, source] = install();
    // A single picture is queued, as the two presses below should end in one capture.
    source->queueStill(cameratest::jpeg(64, 48));
    auto& c = camera();
    c.setTimerSeconds(2);
    c.start();
    // Drops the entries made while setting up, such as "selected timer", so that the log starts
    // with the press.
    delegate->log.clear();
    // The full count is reported at once, without waiting for the first second: with a setting of
    // 2 the delegate hears 2, 1, 0 and then the shot.
    c.shot();
    EXPECT_EQ(delegate->log, (std::vector<std::string>{"timer 2"}));
    advance(1);
    EXPECT_EQ(delegate->log.back(), "timer 1");
    // Another press starts again from the setting.
    c.shot();
    EXPECT_EQ(delegate->log.back(), "timer 2");
    advance(1);
    advance(1);
    // The capture itself may already have come back.
    const std::vector<std::string> countdown(
        delegate->log.begin(),
        delegate->log.begin() + std::min<std::size_t>(6, delegate->log.size()));
    EXPECT_EQ(countdown, (std::vector<std::string>{"timer 2", "timer 1", "timer 2", "timer 1",
                                                   "timer 0", "shotting"}));
    EXPECT_EQ(c.timer(), nullptr);
    ASSERT_TRUE(runUntil([&] { return has("succeeded"); }));
    // After a success the camera is not ready for another shot yet; after a failed capture it is,
    // as the next test shows.
    EXPECT_FALSE(c.isReady());
    EXPECT_EQ(delegate->shots.size(), 1u);
    // Longer than the whole countdown: if the timer of the first press were still running, it
    // would add entries here.
    advance(3);
    EXPECT_EQ(delegate->log.back(), "succeeded");
    const auto found = uikittest::stamps();
    // The stamp belongs to the press and not to the picture, so the restarted countdown counts
    // twice.
    EXPECT_EQ(std::count_if(found.begin(), found.end(),
                            [](const auto& s) { return s.name == uikittest::eventName("4000"); }),
              2);
}

TEST_F(LRVCameraTest, ShotsFailWithoutARunningConnectionAndOnCaptureErrors) {
    auto [device, source] = install();
    auto& c = camera();
    // Not started: no active connection, a null error and a new still output.
    const auto output = c.imageOutput();
    c.shot();
    EXPECT_EQ(delegate->log, (std::vector<std::string>{"failed"}));
    EXPECT_FALSE(delegate->errors[0]);
    EXPECT_NE(c.imageOutput(), output);
    EXPECT_EQ(c.captureSession()->output(), c.imageOutput());

    // With the session running the shot reaches the device, so this failure arrives later and
    // carries the device's own error instead of none.
    c.start();
    source->queueStillFailure(foundation::Error("AVFoundationErrorDomain", -11800));
    c.shot();
    ASSERT_TRUE(runUntil([&] { return delegate->errors.size() == 2; }));
    ASSERT_TRUE(delegate->errors[1]);
    EXPECT_EQ(delegate->errors[1]->code, -11800);
    EXPECT_TRUE(c.isReady());
}

TEST_F(LRVCameraTest, WithoutAnyCameraShotsFailAndNothingBreaks) {
    // Has to come before camera(), which picks its device when it comes up.
    media::CaptureDevice::setDevices({});
    auto& c = camera();
    EXPECT_EQ(c.device(), nullptr);
    EXPECT_FALSE(c.hasFlash());
    EXPECT_FALSE(c.hasFrontCamera());
    // With no device these calls must return without doing anything or calling the delegate. The
    // single "failed" in the log belongs to shot().
    c.setFlashMode(1);
    c.autoShotAfterSettingFocusAndExposure({0.5, 0.5});
    c.switchCamera();
    c.start();
    c.shot();
    EXPECT_EQ(delegate->log, (std::vector<std::string>{"failed"}));
}

// Anti-shake without focus and exposure support: the counter of samples decides.
struct AntiShakeCase {
    // Used as the test's name, so it must be unique and made of letters and digits, as GoogleTest
    // requires of parameter names.
    const char* name;
    std::vector<MotionVector> samples;
    int capturedAt;  // 0: no capture
    int failedAt;    // 0: no failure
};

// Writes a motion sequence in short form: {{19, steady()}, {1, shaky()}} becomes 20 samples, the
// last one shaky.
std::vector<MotionVector> run(std::initializer_list<std::pair<int, MotionVector>> parts) {
    std::vector<MotionVector> out;
    for (const auto& [count, value] : parts)
        out.insert(out.end(), std::size_t(count), value);
    return out;
}

class AntiShakeSamples : public LRVCameraTest,
                         public ::testing::WithParamInterface<AntiShakeCase> {};

TEST_P(AntiShakeSamples, FireOrFailAtTheRightSample) {
    const auto& param = GetParam();
    // Without focus and exposure support no pass is started, so nothing but the samples can set
    // off the capture.
    auto [device, source] = install(/*focusAndExposure=*/false);
    source->queueStill(cameratest::jpeg(64, 48));
    gyroscope(param.samples);
    auto& c = camera();
    c.setIsAntiShakeModeOn(true);
    c.start();
    c.shot();
    // The shot is now waiting; no sample has been delivered yet.
    EXPECT_TRUE(c.isTakingShot());
    // Stops at the first outcome. Going on would deliver samples to the watch that is restarted
    // after a failure and blur the recorded position.
    for (std::size_t i = 0;
         i < param.samples.size() && delegate->capturedAt.empty() && delegate->failedAt.empty();
         ++i) {
        sample();
    }
    if (param.capturedAt) {
        ASSERT_EQ(delegate->capturedAt.size(), 1u);
        EXPECT_EQ(delegate->capturedAt[0], param.capturedAt);
        EXPECT_FALSE(c.isTakingShot());
        // The watch stops once the capture has started.
        EXPECT_FALSE(c.motionManager()->isGyroActive());
    } else {
        EXPECT_TRUE(delegate->capturedAt.empty());
    }
    if (param.failedAt) {
        ASSERT_EQ(delegate->failedAt.size(), 1u);
        EXPECT_EQ(delegate->failedAt[0], param.failedAt);
        EXPECT_FALSE(delegate->errors[0]);
        EXPECT_FALSE(c.isTakingShot());
        // The watch is started again at once.
        EXPECT_TRUE(c.motionManager()->isGyroActive());
        // Searching from the back finds the last entry of each kind. A smaller distance from the
        // end means later, so the check says that the last start came after the last stop.
        const auto stop = std::find(delegate->log.rbegin(), delegate->log.rend(), "watch stopped");
        const auto start = std::find(delegate->log.rbegin(), delegate->log.rend(), "watch started");
        EXPECT_LT(start - delegate->log.rbegin(), stop - delegate->log.rbegin());
    }
}

// Twenty steady samples capture at the 20th. If the 20th is shaky, the 21st is not enough and the
// capture comes with the 22nd. Five shaky samples at the beginning delay it by one, to the 21st.
// If shaking goes on from the 20th sample, the wait fails at the 100th, which is why those
// sequences hold exactly 19 + 81 = 100 samples.
INSTANTIATE_TEST_SUITE_P(
    LRVCamera, AntiShakeSamples,
    ::testing::Values(
        AntiShakeCase{"TwentySteady", run({{20, steady()}, {5, steady()}}), 20, 0},
        AntiShakeCase{"NineteenSteadyThenShaky", run({{19, steady()}, {1, shaky()}, {5, steady()}}),
                      22, 0},
        AntiShakeCase{"FiveShakyThenSteady", run({{5, shaky()}, {20, steady()}}), 21, 0},
        AntiShakeCase{"SamplesTwentyToHundredShaky", run({{19, steady()}, {81, shaky()}}), 0, 100},
        // Exactly 0.3 rad/s counts as shaky.
        AntiShakeCase{"PointThreeIsShaky", run({{19, steady()}, {81, MotionVector{0.3, 0, 0}}}), 0,
                      100}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LRVCameraTest, WithFocusSupportAPassEndingUnderTheRedoMarkDoesNotCapture) {
    auto [device, source] = install(/*focusAndExposure=*/true);
    source->queueStill(cameratest::jpeg(64, 48));
    // Steady and shaky alternate, so each steady sample can start a pass and each shaky one can
    // spoil it. The steady ones at the end are spare.
    gyroscope(run(
        {{1, steady()}, {1, shaky()}, {1, steady()}, {1, shaky()}, {1, steady()}, {5, steady()}}));
    auto& c = camera();
    c.setIsAntiShakeModeOn(true);
    c.start();
    c.shot();
    // Lets the device report a complete pass, with focus and exposure each starting and ending.
    // The capture waits for both.
    auto endPass = [&] {
        for (auto property :
             {media::AdjustingProperty::Focus, media::AdjustingProperty::Exposure}) {
            device->reportAdjusting(property, true);
            device->reportAdjusting(property, false);
        }
    };

    sample();  // steady: a pass starts where the delegate says
    EXPECT_EQ(delegate->pointRequests, 1);
    EXPECT_TRUE(c.isDoingAutoFocusAutoExposure());
    EXPECT_EQ(device->focusPointOfInterest(), (media::PointOfInterest{0.25, 0.75}));
    sample();  // shaky: the pass is abandoned and must be redone
    EXPECT_FALSE(c.isDoingAutoFocusAutoExposure());
    EXPECT_TRUE(c.needToRedoAutoFocusAutoExposure());
    EXPECT_EQ(device->focusMode(), media::FocusMode::Locked);
    endPass();  // the pass ends under the redo mark: no capture
    EXPECT_TRUE(delegate->capturedAt.empty());
    // The late end uses up the redo mark but leaves a pass counted as running, although the device
    // is doing nothing. That is why the next steady sample asks for no point and a shaky one is
    // needed first.
    EXPECT_TRUE(c.isDoingAutoFocusAutoExposure());
    EXPECT_FALSE(c.needToRedoAutoFocusAutoExposure());
    sample();  // steady: no new pass while one counts as running
    EXPECT_EQ(delegate->pointRequests, 1);
    sample();  // shaky
    sample();  // steady: a new pass
    EXPECT_EQ(delegate->pointRequests, 2);
    endPass();
    // Nothing is awaited before this check: the capture starts inside the report that ends the
    // pass.
    ASSERT_EQ(delegate->capturedAt.size(), 1u);
    // Far below the 20 samples needed without focus support, so it was the end of the pass that
    // set off this capture.
    EXPECT_EQ(c.countOfNoShaking(), 2);
    ASSERT_TRUE(runUntil([&] { return has("succeeded"); }));
}

TEST_F(LRVCameraTest, AnAntiShakeWaitGivesUpAfterTenSeconds) {
    // The device never reports the end of its pass.
    auto [device, source] = install(/*focusAndExposure=*/true);
    source->queueStill(cameratest::jpeg(64, 48));
    // At 30 samples a second, 400 last about 13.3 seconds, so the sequence does not run out before
    // the ten-second limit.
    gyroscope(run({{400, steady()}}));
    auto& c = camera();
    c.setIsAntiShakeModeOn(true);
    c.start();
    c.shot();
    // Almost 300 steady samples have gone by without a capture: with focus support steadiness
    // alone is not enough, the pass has to end as well.
    advance(9.9);
    EXPECT_TRUE(delegate->failedAt.empty());
    EXPECT_TRUE(c.isTakingShot());
    // Brings the wait to 10.1 seconds, just past the limit.
    advance(0.2);
    ASSERT_EQ(delegate->failedAt.size(), 1u);
    EXPECT_FALSE(delegate->errors[0]);
    EXPECT_FALSE(c.isTakingShot());
    // Giving up ends the shot but not anti-shake mode, so the watch runs again for the next press.
    EXPECT_TRUE(c.motionManager()->isGyroActive());
    // A shot that fired in time is not failed afterwards.
    c.shot();
    // The device is already adjusting when the sample starts the pass, so the two reports after it
    // count as the end of that pass.
    device->reportAdjusting(media::AdjustingProperty::Focus, true);
    device->reportAdjusting(media::AdjustingProperty::Exposure, true);
    sample();
    device->reportAdjusting(media::AdjustingProperty::Focus, false);
    device->reportAdjusting(media::AdjustingProperty::Exposure, false);
    ASSERT_EQ(delegate->capturedAt.size(), 1u);
    // Goes past the ten seconds of the second shot. A limit that was not cancelled by the capture
    // would add another failure here.
    advance(11);
    EXPECT_EQ(delegate->failedAt.size(), 1u);
}

TEST_F(LRVCameraTest, AntiShakeWithoutAGyroscopeShootsAtOnceAndKeepsTheSetting) {
    install();
    // Set directly in the defaults, like a choice saved earlier, so the camera finds the mode on
    // but has no gyroscope to carry it out.
    foundation::UserDefaults::standard().setBool(true, LRVCamera::kAntiShakeKey);
    auto& c = camera();
    EXPECT_FALSE(c.supportAntiShakeMode());
    c.start();
    c.shot();
    // The capture has started before shot() returns: no sample was delivered and the clock has not
    // moved.
    EXPECT_EQ(delegate->capturedAt.size(), 1u);
    // The stored choice is left alone even though it has no effect here.
    EXPECT_TRUE(c.isAntiShakeModeOn());
    EXPECT_TRUE(foundation::UserDefaults::standard().boolForKey(LRVCamera::kAntiShakeKey));
    // Turning it off and on stores the value but starts nothing and stamps nothing.
    c.setIsAntiShakeModeOn(false);
    c.setIsAntiShakeModeOn(true);
    EXPECT_FALSE(has("watch started"));
    EXPECT_TRUE(uikittest::stamps().size() == 1u);  // the shot's own "4000"
}

TEST_F(LRVCameraTest, AnUnreadableMotionFileMeansNoGyroscope) {
    install();
    // Set before camera() so that the motion source is already unreadable when the camera asks for
    // a gyroscope.
    foundation::Config::shared().set("motion.replayFile", "/nonexistent/motion.json");
    auto& c = camera();
    EXPECT_FALSE(c.supportAntiShakeMode());
    // Turning the mode on must not make the shot wait for samples that can never come; the capture
    // below starts at once.
    c.setIsAntiShakeModeOn(true);
    c.start();
    c.shot();
    EXPECT_EQ(delegate->capturedAt.size(), 1u);
}

}  // namespace

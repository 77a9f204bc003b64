/*
 * Checks capture devices, sessions, still output and the built-in picture sources, using cameras
 * that are scripted, read from a folder or drawn as a pattern. A session joins a device to an
 * output, and it has to be running before previews reach observers or a still succeeds. Time moves
 * through the fixture's advance, which makes frame counts and adjustment times exact. The pattern
 * tests at the end build their sources directly and compare pixels without a session.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <vector>

#include "platform/foundation/Config.h"
#include "platform/foundation/Dispatch.h"
#include "platform/graphics/ImageIO.h"
#include "platform/media/CaptureDevice.h"
#include "platform/media/CaptureSession.h"
#include "platform/media/FolderCameraSource.h"
#include "platform/media/PatternCameraSource.h"
#include "platform/media/StillImageOutput.h"
#include "support/ScriptedCamera.h"
#include "support/TestFixture.h"

using namespace media;

namespace {

graphics::Image grey(int w, int h, std::uint8_t v) {
    graphics::Image image(w, h);
    // The fill writes v into the alpha bytes too, so the loop after it has to put 255 back into
    // every fourth byte, starting at index 3.
    std::fill(image.data(), image.data() + image.pixels().size(), v);
    for (int i = 3; i < w * h * 4; i += 4)
        image.data()[i] = 255;
    return image;
}

class CameraTest : public testsupport::Fixture {
  protected:
    void SetUp() override {
        // The base set-up goes first, so the camera settings below are made on the state it
        // leaves.
        Fixture::SetUp();
        // Never the machine's own webcam in tests.
        foundation::Config::shared().set("camera.source", "pattern");
        foundation::Config::shared().set("camera.width", 64);
        foundation::Config::shared().set("camera.height", 48);
    }

    struct Shot {
        std::optional<std::vector<std::uint8_t>> jpeg;
        std::optional<foundation::Error> error;
    };

    // An empty result means the callback had not come when runUntil gave up. A capture that failed
    // still gives a Shot, with its error filled, so callers check the outer optional before they
    // look inside.
    std::optional<Shot> shoot(const std::shared_ptr<StillImageOutput>& output) {
        std::optional<Shot> shot;
        output->captureStillImageAsynchronously([&](const auto& jpeg, const auto& error) {
            EXPECT_TRUE(foundation::dispatch::isMainThread());
            shot = Shot{jpeg, error};
        });
        runUntil([&] { return shot.has_value(); });
        return shot;
    }

    // Handing the session back keeps it alive for a caller that uses just the output. The checks
    // are EXPECT because ASSERT returns without a value, which does not compile in a function that
    // has a result.
    std::pair<std::shared_ptr<CaptureSession>, std::shared_ptr<StillImageOutput>> running(
        const std::shared_ptr<CaptureDevice>& device) {
        auto session = CaptureSession::create();
        auto output = std::make_shared<StillImageOutput>();
        EXPECT_TRUE(session->addInput(device));
        EXPECT_TRUE(session->addOutput(output));
        session->startRunning();
        return {session, output};
    }
};

TEST_F(CameraTest, PatternCamerasByDefault) {
    const auto devices = CaptureDevice::devices();
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(devices[0]->position(), CaptureDevicePosition::Back);
    EXPECT_EQ(devices[1]->position(), CaptureDevicePosition::Front);
    EXPECT_TRUE(devices[0]->hasFlash());
    EXPECT_FALSE(devices[1]->hasFlash());
    EXPECT_FALSE(devices[1]->isFlashModeSupported(FlashMode::On));
    // The pointers are compared, so defaultDevice has to hand out the very object that devices()
    // lists, not an equal copy.
    EXPECT_EQ(CaptureDevice::defaultDevice(), devices[0]);
}

TEST_F(CameraTest, FolderCameraTakesEachImageInTurn) {
    const auto folder = sandbox() / "shots";
    std::filesystem::create_directories(folder);
    for (int i = 0; i < 2; ++i) {
        // The width marks the picture, since JPEG keeps the size exactly but not the colours:
        // shot0 is 16 wide and shot1 is 16 + 8 = 24.
        const auto bytes = graphics::encodeJPEG(grey(16 + i * 8, 8, 100), 0.9);
        std::ofstream(folder / ("shot" + std::to_string(i) + ".jpg"), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }
    // Replaces the pattern source chosen in SetUp. Both keys are in place before the device is
    // asked for.
    foundation::Config::shared().set("camera.source", "folder");
    foundation::Config::shared().set("camera.folder", folder.string());
    auto [session, output] = running(CaptureDevice::defaultDevice());
    std::vector<int> widths;
    for (int i = 0; i < 3; ++i) {
        const auto shot = shoot(output);
        ASSERT_TRUE(shot && shot->jpeg);
        widths.push_back(graphics::decodeImage(*shot->jpeg)->width());
    }
    // Two files and three shots: the third width shows that the folder starts again from its first
    // picture.
    EXPECT_EQ(widths, (std::vector<int>{16, 24, 16}));
}

TEST_F(CameraTest, EmptyOrDamagedFolderGivesErrors) {
    const auto folder = sandbox() / "empty";
    std::filesystem::create_directories(folder);
    FolderCameraSource source(folder);
    foundation::Error error;
    EXPECT_FALSE(source.captureStill(&error));
    EXPECT_EQ(error.code, kCameraNoImages);
    // The source was built while the folder was empty, so the changed error code shows that it
    // looks at the folder again on a later call. No picture at all and a picture that cannot be
    // decoded have different codes.
    std::ofstream(folder / "bad.jpg") << "not a jpeg";
    EXPECT_FALSE(source.previewFrame(&error));
    EXPECT_EQ(error.code, kCameraUnreadable);
    // A still has to check the picture as well, and not simply pass the file's bytes on.
    EXPECT_FALSE(source.captureStill(&error));
    EXPECT_EQ(error.code, kCameraUnreadable);
}

TEST_F(CameraTest, PreviewFramesFollowTheClockWhileRunning) {
    auto [device, camera] = testsupport::ScriptedCamera::install();
    camera->setFrame(grey(8, 6, 50));
    auto session = CaptureSession::create();
    ASSERT_TRUE(session->addInput(device));
    session->setFrameInterval(0.1);
    int frames = 0;
    const auto token = session->addFrameObserver([&](const graphics::Image& frame) {
        EXPECT_EQ(frame.width(), 8);
        ++frames;
    });
    // The observer is already registered, but a session that has not started gives no frames
    // however far the clock moves.
    advance(1.0);
    EXPECT_EQ(frames, 0);
    EXPECT_TRUE(session->latestFrame().empty());
    session->startRunning();
    EXPECT_TRUE(session->isRunning());
    // At an interval of 0.1, frames fall due at 0.1, 0.2 and 0.3. The 0.05 left over keeps the
    // count of 3 clear of rounding, and later steps of 0.1 each take in one more due time.
    advance(0.35);
    EXPECT_EQ(frames, 3);
    EXPECT_EQ(session->latestFrame().width(), 8);
    camera->setFrame(std::nullopt);  // no picture: the last one stays
    advance(0.1);
    EXPECT_EQ(frames, 3);
    EXPECT_EQ(session->latestFrame().width(), 8);
    // The camera has a picture again before the observer is removed, so the unchanged count is due
    // to the removal and not to a missing frame.
    camera->setFrame(grey(8, 6, 50));
    session->removeFrameObserver(token);
    advance(0.1);
    EXPECT_EQ(frames, 3);
    session->stopRunning();
    EXPECT_FALSE(session->isRunning());
}

// A stopped session lets go of its newest frame when asked (a camera out of sight for a while);
// a running one keeps showing.
TEST_F(CameraTest, AStoppedSessionLetsGoOfItsFrames) {
    auto [device, camera] = testsupport::ScriptedCamera::install();
    camera->setFrame(grey(8, 6, 50));
    auto session = CaptureSession::create();
    ASSERT_TRUE(session->addInput(device));
    session->setFrameInterval(0.1);
    session->startRunning();
    advance(0.15);
    // Asked while the session runs, this has no effect, and stopping alone does not clear the
    // frame either. The frame goes when releaseFrames is called on the stopped session.
    session->releaseFrames();
    EXPECT_EQ(session->latestFrame().width(), 8);
    session->stopRunning();
    EXPECT_EQ(session->latestFrame().width(), 8);
    session->releaseFrames();
    EXPECT_TRUE(session->latestFrame().empty());
    // Releasing the frame does not use the session up: after a restart the next due frame fills
    // latestFrame again.
    session->startRunning();
    advance(0.15);
    EXPECT_EQ(session->latestFrame().width(), 8);
    session->stopRunning();
}

TEST_F(CameraTest, StillCaptureAnswersDataErrorsAndInactiveConnections) {
    auto [device, camera] = testsupport::ScriptedCamera::install();
    const auto jpeg = graphics::encodeJPEG(grey(4, 4, 9), 0.9);
    camera->queueStill(jpeg);
    // Queued answers are used in order, so the first shot that reaches the camera gets the bytes
    // and the second this error. The shot tried before startRunning uses up neither, which is why
    // stillsTaken is 2 after three calls of shoot.
    camera->queueStillFailure(foundation::Error(kCameraErrorDomain, kCameraDeviceFailed));

    auto session = CaptureSession::create();
    auto output = std::make_shared<StillImageOutput>();
    EXPECT_FALSE(output->hasVideoConnection());
    ASSERT_TRUE(session->addOutput(output));
    // An output or a device that the session already has is refused, as the second addInput below
    // shows too.
    EXPECT_FALSE(session->canAddOutput(output));
    ASSERT_TRUE(session->addInput(device));
    EXPECT_FALSE(session->addInput(device));
    EXPECT_TRUE(output->hasVideoConnection());
    // The connection exists once the session has both device and output, but it becomes active
    // only when the session starts.
    EXPECT_FALSE(output->isConnectionActive());
    auto shot = shoot(output);
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->error->code, kCameraNotRunning);

    session->startRunning();
    EXPECT_TRUE(output->isConnectionActive());
    shot = shoot(output);
    EXPECT_EQ(shot->jpeg, jpeg);
    shot = shoot(output);
    EXPECT_FALSE(shot->jpeg);
    EXPECT_EQ(shot->error->code, kCameraDeviceFailed);
    EXPECT_EQ(camera->stillsTaken(), 2);
    // Nothing here sets a preset, so this is the one a new session starts with.
    EXPECT_EQ(session->sessionPreset(), std::string(kSessionPresetPhoto));
}

TEST_F(CameraTest, SettingsNeedTheLockAndSupport) {
    auto [device, camera] = testsupport::ScriptedCamera::install();
    // No lock is held yet, so the setter refuses although the same mode would be supported.
    EXPECT_FALSE(device->setFocusMode(FocusMode::AutoFocus));
    camera->failLocking(foundation::Error(kCameraErrorDomain, kCameraBusy));
    foundation::Error error;
    EXPECT_FALSE(device->lockForConfiguration(&error));
    EXPECT_EQ(error.code, kCameraBusy);
    // Clears the scripted failure, so the lock below can be taken.
    camera->failLocking(std::nullopt);
    ASSERT_TRUE(device->lockForConfiguration());

    EXPECT_TRUE(device->setFocusMode(FocusMode::Locked));
    EXPECT_EQ(device->focusMode(), FocusMode::Locked);
    EXPECT_TRUE(device->setFocusPointOfInterest({0.25, 0.75}));
    EXPECT_EQ(device->focusPointOfInterest(), (PointOfInterest{0.25, 0.75}));
    // An x of 1.5 is out of range, so the point is refused even with the lock held and focus
    // points supported.
    EXPECT_FALSE(device->setFocusPointOfInterest({1.5, 0}));
    EXPECT_TRUE(device->setExposureMode(ExposureMode::AutoExpose));
    EXPECT_TRUE(device->setExposurePointOfInterest({0.1, 0.2}));
    EXPECT_TRUE(device->setWhiteBalanceMode(WhiteBalanceMode::AutoWhiteBalance));
    EXPECT_TRUE(device->setFlashMode(FlashMode::Auto));
    EXPECT_TRUE(device->hasTorch());

    CameraCapabilities fixedFocus;
    fixedFocus.autoFocus = false;
    fixedFocus.focusPointOfInterest = false;
    camera->setCapabilities(fixedFocus);
    EXPECT_FALSE(device->isFocusModeSupported(FocusMode::ContinuousAutoFocus));
    EXPECT_FALSE(device->setFocusMode(FocusMode::ContinuousAutoFocus));
    EXPECT_FALSE(device->setFocusPointOfInterest({0.5, 0.5}));
    // setCapabilities replaces the whole set, so fields that fixedFocus leaves at their defaults
    // count too: this flash mode is refused although only focus fields were changed above.
    EXPECT_FALSE(device->setFlashMode(FlashMode::On));

    device->unlockForConfiguration();
    // With the lock given back, setters refuse again.
    EXPECT_FALSE(device->setExposureMode(ExposureMode::Locked));
}

TEST_F(CameraTest, ScriptedAdjustingEventsReachObservers) {
    auto [device, camera] = testsupport::ScriptedCamera::install();
    std::vector<std::pair<AdjustingProperty, bool>> heard;
    device->addAdjustingObserver([&](AdjustingProperty p, bool on) { heard.emplace_back(p, on); });
    device->reportAdjusting(AdjustingProperty::Focus, true);
    device->reportAdjusting(AdjustingProperty::Focus, true);  // no change, no event
    device->reportAdjusting(AdjustingProperty::Exposure, true);
    device->reportAdjusting(AdjustingProperty::Focus, false);
    // Four reports give three events, in the order they were made. State is kept per property:
    // switching focus off leaves exposure adjusting, which the next check confirms.
    EXPECT_EQ(heard,
              (std::vector<std::pair<AdjustingProperty, bool>>{{AdjustingProperty::Focus, true},
                                                               {AdjustingProperty::Exposure, true},
                                                               {AdjustingProperty::Focus, false}}));
    EXPECT_TRUE(device->isAdjustingExposure());
    // A scripted camera plays no adjustments of its own.
    ASSERT_TRUE(device->lockForConfiguration());
    device->setFocusMode(FocusMode::AutoFocus);
    EXPECT_EQ(heard.size(), 3u);
}

TEST_F(CameraTest, BuiltInCamerasPlayAnAdjustmentAfterAFocusChange) {
    auto device = CaptureDevice::defaultDevice();
    std::vector<bool> focus;
    device->addAdjustingObserver([&](AdjustingProperty p, bool on) {
        if (p == AdjustingProperty::Focus)
            focus.push_back(on);
    });
    ASSERT_TRUE(device->lockForConfiguration());
    ASSERT_TRUE(device->setFocusPointOfInterest({0.3, 0.3}));
    ASSERT_TRUE(device->setFocusMode(FocusMode::AutoFocus));
    EXPECT_EQ(focus, (std::vector<bool>{true}));
    advance(CaptureDevice::kAdjustingSeconds / 2);
    ASSERT_TRUE(device->setFocusMode(FocusMode::AutoFocus));  // starts the adjustment again
    // With T for kAdjustingSeconds, the second start at 0.5 T moves the end from T to 1.5 T. The
    // clock now stands at 1.25 T, so a start that did not renew the time would already have added
    // false. The last step reaches 2.25 T, past the end. Renewing adds no second true, because
    // focus was already adjusting.
    advance(CaptureDevice::kAdjustingSeconds * 0.75);
    EXPECT_EQ(focus, (std::vector<bool>{true}));
    advance(CaptureDevice::kAdjustingSeconds);
    EXPECT_EQ(focus, (std::vector<bool>{true, false}));
    EXPECT_FALSE(device->isAdjustingFocus());
}

TEST_F(CameraTest, PatternStillIsAJpegOfThePattern) {
    PatternCameraSource source(64, 48);
    const auto jpeg = source.captureStill(nullptr);
    ASSERT_TRUE(jpeg);
    const auto image = graphics::decodeImage(*jpeg);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width(), 64);
    EXPECT_EQ(image->height(), 48);
    // A bar is 64 / 8 = 8 pixels wide, so x = 1 lies in the first one, and row 40 is clear of the
    // grey band at the top of the first frame. The bound is 200, not 255, because JPEG does not
    // keep values exactly.
    EXPECT_GT(image->pixel(1, 40)[0], 200);  // the white bar on the left
}

}  // namespace

// The pattern pixel by pixel: the bars, the grey band moving one row a frame and wrapping at
// the bottom, the front camera's blue turned over, every pixel opaque.
TEST(PatternCameraSourceTest, FramesShowTheBarsAndTheMovingBand) {
    static const int bars[8][3] = {{255, 255, 255}, {255, 255, 0}, {0, 255, 255}, {0, 255, 0},
                                   {255, 0, 255},   {255, 0, 0},   {0, 0, 255},   {0, 0, 0}};
    const struct {
        int width, height, variant;
        unsigned frame;
    } cases[] = {{64, 48, 0, 0}, {64, 48, 1, 5}, {13, 7, 0, 45}, {3, 40, 1, 39}, {1, 1, 0, 2}};
    for (const auto& each : cases) {
        SCOPED_TRACE(testing::Message() << each.width << "x" << each.height << " variant "
                                        << each.variant << " frame " << each.frame);
        PatternCameraSource source(each.width, each.height, each.variant);
        const auto image = source.pattern(each.frame);
        ASSERT_EQ(image.width(), each.width);
        ASSERT_EQ(image.height(), each.height);
        // Frame 45 in a picture 7 rows high puts the band at row 45 % 7 = 3.
        const int band = int(each.frame % unsigned(each.height));
        // 48 rows give a band of 3, while 7 rows would give 0 and are raised to 1. In the 3 by 40
        // case at frame 39 the band is 2 rows high but starts on the last row, so one row shows
        // and the rest is not carried to the top.
        const int bandHeight = std::max(1, each.height / 16);
        for (int y = 0; y < each.height; ++y)
            for (int x = 0; x < each.width; ++x) {
                const bool inBand = y >= band && y < band + bandHeight;
                // Integer division spreads eight bars over any width. A picture 3 pixels wide
                // shows bars 0, 2 and 5.
                const int* c = bars[std::min(7, x * 8 / each.width)];
                const int blue = each.variant ? 255 - c[2] : c[2];
                const std::uint8_t* p = image.pixel(x, y);
                // The band covers the bars in both variants, so the turned-over blue matters only
                // outside it.
                ASSERT_EQ(p[0], inBand ? 128 : c[0]) << x << "," << y;
                ASSERT_EQ(p[1], inBand ? 128 : c[1]) << x << "," << y;
                ASSERT_EQ(p[2], inBand ? 128 : blue) << x << "," << y;
                ASSERT_EQ(p[3], 255) << x << "," << y;
            }
    }
}

// Frames made in the buffers of frames before (as the session hands them back) are the
// pattern of their own frame, whichever frame the buffer held, and from whichever camera.
TEST(PatternCameraSourceTest, FramesInReusedBuffersAreThePatternOfTheirFrame) {
    PatternCameraSource source(16, 96);
    PatternCameraSource other(16, 96);
    std::vector<graphics::Image> kept;
    // With 96 rows, 200 frames take the band round the bottom twice, at frames 96 and 192, so
    // reused buffers are also tried across the wrap.
    for (unsigned frame = 0; frame < 200; ++frame) {
        SCOPED_TRACE(testing::Message() << "frame " << frame);
        auto image = source.previewFrame(nullptr);
        ASSERT_TRUE(image);
        // pattern draws the frame by number, while previewFrame counts its own calls from 0.
        // Leftover rows of an old band in a reused buffer would show up as a difference here.
        ASSERT_TRUE(*image == source.pattern(frame));
        // Given back at once, two frames later, or a frame of the other camera given back.
        if (frame % 7 == 3) {
            // The other camera is asked just once in seven turns, so its count lags behind: the
            // first buffer it gives up holds its frame 0 while source is at frame 3.
            auto foreign = other.previewFrame(nullptr);
            ASSERT_TRUE(foreign);
            source.reuseFrame(std::move(*foreign));
        } else if (frame % 5 == 0) {
            kept.push_back(std::move(*image));
            // Two pictures are held back and a third pushes out the oldest. Frames 0, 5 and 15 are
            // kept first, so the buffer of frame 0 returns at frame 15, with its band far from the
            // next one.
            if (kept.size() > 2) {
                source.reuseFrame(std::move(kept.front()));
                kept.erase(kept.begin());
            }
        } else {
            source.reuseFrame(std::move(*image));
        }
    }
}

/*
 * Feeds pictures from a scripted camera to the QR reader and records what its delegate hears.
 * Frames come as the test clock moves, so the tests advance it by the session's own frame
 * interval. The delegate is held by the test, which lets one test drop it while reading goes on.
 */
#include <gtest/gtest.h>

#include "support/Fixtures.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/ImageIO.h"
#include "platform/media/CameraQRReader.h"
#include "support/ScriptedCamera.h"
#include "support/TestFixture.h"

using namespace media;

namespace {

struct Recorder : CameraQRReaderDelegate {
    std::vector<std::pair<std::string, std::string>> read;
    // Runs inside the callback, after the pair is stored, so a test can call back into the reader
    // during delivery.
    std::function<void()> then;
    void didReadSymbol(const std::string& format, const std::string& text) override {
        read.emplace_back(format, text);
        if (then)
            then();
    }
};

class CameraQRReaderTest : public testsupport::Fixture {
  protected:
    graphics::Image code() {
        return *graphics::decodeImageFile(testsupport::fixturePath("qr/hello.png"));
    }
};

TEST_F(CameraQRReaderTest, ReadsCodesFromTheBackCameraUntilStopped) {
    auto [back, camera] = testsupport::ScriptedCamera::install(true);
    camera->setFrame(code());
    auto reader = CameraQRReader::create();
    auto delegate = std::make_shared<Recorder>();
    reader->setDelegate(delegate);
    // The camera goes on showing the same code, so stopping from within the callback is what keeps
    // the list at exactly one entry.
    delegate->then = [&] { reader->stopReading(); };
    reader->startReading();
    EXPECT_EQ(reader->session()->input(), back);
    ASSERT_TRUE(
        advanceUntil([&] { return !delegate->read.empty(); }, reader->session()->frameInterval()));
    EXPECT_EQ(delegate->read,
              (std::vector<std::pair<std::string, std::string>>{{"QRCode", "hello"}}));
    EXPECT_FALSE(reader->isReading());
    EXPECT_FALSE(reader->session()->isRunning());
    // Stopping ends reading but keeps the last picture.
    EXPECT_EQ(reader->session()->latestFrame().width(), code().width());
}

TEST_F(CameraQRReaderTest, FramesWithoutCodesAndMissingDelegatesHearNothing) {
    auto [back, camera] = testsupport::ScriptedCamera::install();
    graphics::Image blank(40, 40);
    camera->setFrame(blank);
    auto reader = CameraQRReader::create();
    auto delegate = std::make_shared<Recorder>();
    reader->setDelegate(delegate);
    reader->startReading();
    for (int i = 0; i < 5; ++i) {
        // The order matters: the clock step brings a frame, the wait lets background work finish,
        // and runPending then delivers whatever was posted to the main loop.
        advance(reader->session()->frameInterval());
        foundation::dispatch::waitForGlobalIdle();
        foundation::RunLoop::main().runPending();
    }
    EXPECT_TRUE(delegate->read.empty());

    camera->setFrame(code());
    delegate.reset();  // a gone delegate receives nothing, and nothing breaks
    for (int i = 0; i < 3; ++i) {
        advance(reader->session()->frameInterval());
        foundation::dispatch::waitForGlobalIdle();
        foundation::RunLoop::main().runPending();
    }
    reader->stopReading();
}

}  // namespace

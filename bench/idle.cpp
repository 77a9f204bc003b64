// The program's window at rest and after a change, on the real clock and the main run
// loop as the program runs them.
//   IdleWindow: an open window on which nothing happens for 10 s. Budget: under 1% of
//     one core (process CPU time over wall time, every thread counted).
//   ChangeReachesTheScreen: a label's text changes, after the window rested 0 to 40 ms
//     since its last frame; the time until the window has been rendered again. Budget:
//     within one frame (16.7 ms). (Frames are at most 1/60 s apart: a change right after
//     a frame waits for the next one.)
//   LivePreviewWindow: the camera's live picture as the camera screen shows it (a 960 × 720
//     test pattern turned upright and filling a square over the width of the window, at the
//     preview's 30 frames a second) for 5 s. Budget: at most 10% of one core.
// The window opens on the desktop when $DISPLAY names one, else on SDL's offscreen driver.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/display/DisplayWindow.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Memory.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/media/CaptureDevice.h"
#include "platform/media/CaptureSession.h"
#include "platform/media/PatternCameraSource.h"
#include "platform/ui/CaptureVideoPreviewLayer.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

namespace {

double cpuSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The start screen of the program: a white window with a name in its middle.
struct Screen {
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::Label> label;
    std::unique_ptr<display::DisplayWindow> display;

    Screen() {
        if (!std::getenv("DISPLAY") && !std::getenv("SDL_VIDEODRIVER"))
            ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
        foundation::Clock::useReal();
        foundation::RunLoop::main().bindToCurrentThread();
        window = std::make_shared<ui::Window>(ui::Screen::mainScreen().bounds());
        window->setBackgroundColor(graphics::Color::white());
        label = std::make_shared<ui::Label>(window->bounds());
        label->setText(std::string("Lirvane"));
        label->setFont(graphics::Font::boldSystemFont(28));
        label->setTextAlignment(graphics::TextAlignment::Center);
        window->addSubview(label);
        window->makeKeyAndVisible();
        display = std::make_unique<display::DisplayWindow>(window);
        if (!display->open())
            display.reset();
        // The first frame is no part of the measurement.
        if (display) {
            long first = display->renderedFrames();
            foundation::RunLoop::main().runUntil([&] { return display->renderedFrames() > first; },
                                                 5.0);
        }
    }
};

void IdleWindow(benchmark::State& state) {
    Screen screen;
    if (!screen.display) {
        state.SkipWithError("no window could be opened");
        return;
    }
    auto& loop = foundation::RunLoop::main();
    for (auto _ : state) {
        const long rendered = screen.display->renderedFrames();
        const auto wakes = loop.wakeCount();
        const double cpu = cpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        loop.schedule(foundation::Clock::current().now() + 10.0, [&loop] { loop.stop(); });
        loop.run();
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.counters["cpu_percent_of_a_core"] = 100.0 * (cpuSeconds() - cpu) / wall;
        state.counters["frames_rendered"] = double(screen.display->renderedFrames() - rendered);
        state.counters["wakeups"] = double(loop.wakeCount() - wakes);
    }
}
BENCHMARK(IdleWindow)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void ChangeReachesTheScreen(benchmark::State& state) {
    Screen screen;
    if (!screen.display) {
        state.SkipWithError("no window could be opened");
        return;
    }
    auto& loop = foundation::RunLoop::main();
    std::vector<double> latencies;
    long changes = 0;
    const double rests[] = {0.0, 0.005, 0.010, 0.020, 0.040};
    for (auto _ : state) {
        loop.runUntil(nullptr, rests[changes % 5]);
        const long rendered = screen.display->renderedFrames();
        screen.label->setText("Lirvane " + std::to_string(++changes));
        const auto start = std::chrono::steady_clock::now();
        loop.runUntil([&] { return screen.display->renderedFrames() > rendered; }, 1.0);
        const double latency =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(latency);
        latencies.push_back(latency);
    }
    std::sort(latencies.begin(), latencies.end());
    auto at = [&](double share) {
        return 1000.0 * latencies[std::size_t(share * double(latencies.size() - 1))];
    };
    state.counters["median_ms"] = at(0.5);
    state.counters["p95_ms"] = at(0.95);
    state.counters["worst_ms"] = at(1.0);
    state.counters["frame_ms"] = 1000.0 / 60.0;
}
void LivePreviewWindow(benchmark::State& state) {
    // The allocator as the program sets it up: pictures in mappings of their own, so that a
    // frame that takes fresh memory pays for its page faults as it does in the program.
    foundation::tuneAllocator();
    Screen screen;
    if (!screen.display) {
        state.SkipWithError("no window could be opened");
        return;
    }
    auto device = std::make_shared<media::CaptureDevice>(
        "pattern:back", "Back Camera", media::CaptureDevicePosition::Back,
        std::make_shared<media::PatternCameraSource>(960, 720, 0));
    auto session = media::CaptureSession::create();
    session->addInput(device);
    auto holder = std::make_shared<ui::View>(ui::Rect(0, 44, 320, 320));
    holder->setClipsToBounds(true);
    auto preview = ui::CaptureVideoPreviewLayer::layerWithSession(session);
    preview->setVideoGravity(ui::LayerVideoGravity::ResizeAspectFill);
    preview->setFrame(holder->bounds());
    holder->addSubview(preview);
    screen.window->addSubview(holder);
    session->startRunning();
    auto& loop = foundation::RunLoop::main();
    // The first frames (surfaces and buffers made) are no part of the measurement.
    loop.runUntil(nullptr, 0.5);
    for (auto _ : state) {
        const long rendered = screen.display->renderedFrames();
        const auto shown = preview->framesShown();
        const double cpu = cpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        loop.runUntil(nullptr, 5.0);
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.counters["cpu_percent_of_a_core"] = 100.0 * (cpuSeconds() - cpu) / wall;
        state.counters["frames_shown_per_second"] = double(preview->framesShown() - shown) / wall;
        state.counters["frames_rendered_per_second"] =
            double(screen.display->renderedFrames() - rendered) / wall;
    }
    session->stopRunning();
}
BENCHMARK(LivePreviewWindow)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

BENCHMARK(ChangeReachesTheScreen)->Iterations(200)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

// The program's window at rest and after a change, on the real clock and the main run
// loop as the program runs them.
//   IdleWindow: an open window on which nothing happens for 10 s. Budget: under 1% of
//     one core (process CPU time over wall time, every thread counted).
//   ChangeReachesTheScreen: a label's text changes, after the window rested 0 to 40 ms
//     since its last frame. The window begins a frame at most every 1/60 s, so a change waits
//     for the next frame, which begins at most one frame interval after the frame before it
//     began (the change comes after that one was drawn, so it waits less than an interval).
//     Budget: the frame that draws the change begins within one frame (16.7 ms) of it
//     (worst_wait_ms); the change is on the screen once that frame is drawn and shown
//     (worst_ms: the wait and the frame's own drawing, worst_draw_ms). How long after it was
//     due that frame began (median_late_ms, p95_late_ms) is the run loop's and the system's
//     lateness in waking for it.
//   LivePreviewWindow: the camera's live picture as the camera screen shows it (a 960 × 720
//     test pattern turned upright and filling a square over the width of the window, at the
//     preview's 30 frames a second) for 5 s. Budget: at most 10% of one core.
//   LivePreviewOnScreen/W/H: the same in a window on an X server of its own (Xvfb) whose
//     screen is W × H pixels, so that the window opens at the scale it really has on such a
//     screen: 1024 × 768 and 1366 × 768, a laptop's, where the phone's 2 pixels a point do not
//     fit and the window shows 1.35. Budget: at most 10% of one core. Measured by this program
//     run again as a child on that server; skipped where Xvfb is not installed.
//   CameraScreenWindow: the application launched as the program launches it, on a person's
//     device whose first screen is the camera (its live picture from the test pattern, every
//     outside address refused), in its window, watched for 5 s after 2 s to settle: the whole
//     camera screen as a person has it, its controls over the picture included.
//   CameraScreenOnScreen/W/H: the same on an X server of its own whose screen is W × H
//     pixels: 1024 × 768 and 1366 × 768 (the window at 1.35), 1920 × 1080 (at 1.90) and
//     2560 × 1440 (at 2, the phone's own scale). Budget: at most 5% of one core.
//   Each of the camera's rows also counts the page faults a second (page_faults_per_second):
//   a picture made each frame in memory of its own would show there, a fault a page; a screen
//   at rest reuses its buffers and takes none.
// The window opens on the desktop when $DISPLAY names one, else on SDL's offscreen driver.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "BenchDevice.h"
#include "app/uikit/RootSceneNavigation.h"
#include "localservice/ApplicationLaunch.h"
#include "platform/display/DisplayWindow.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Memory.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/media/CaptureDevice.h"
#include "platform/media/CaptureSession.h"
#include "platform/media/PatternCameraSource.h"
#include "platform/ui/Application.h"
#include "platform/ui/CaptureVideoPreviewLayer.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "support/ChildProcess.h"
#include "support/StandInService.h"

namespace {

double cpuSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The page faults this program took so far: memory touched for the first time (or again after
// it was given back) costs the kernel a fault a page.
long pageFaults() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

// As the program runs it: asleep until the loop has something to do (runUntil would also wake
// every few milliseconds to ask whether it is done).
void runFor(double seconds) {
    auto& loop = foundation::RunLoop::main();
    loop.schedule(foundation::Clock::current().now() + seconds, [&loop] { loop.stop(); });
    loop.run();
}

// Watches the window showing the camera's `preview` for 5 s of each iteration: the processor
// time this program took, the camera's frames shown and the window's frames rendered.
void watchPreview(benchmark::State& state, display::DisplayWindow& display,
                  const ui::CaptureVideoPreviewLayer& preview) {
    for (auto _ : state) {
        const long rendered = display.renderedFrames();
        const auto shown = preview.framesShown();
        const double cpu = cpuSeconds();
        const long faults = pageFaults();
        const auto start = std::chrono::steady_clock::now();
        runFor(5.0);
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.counters["cpu_percent_of_a_core"] = 100.0 * (cpuSeconds() - cpu) / wall;
        state.counters["page_faults_per_second"] = double(pageFaults() - faults) / wall;
        state.counters["frames_shown_per_second"] = double(preview.framesShown() - shown) / wall;
        state.counters["frames_rendered_per_second"] =
            double(display.renderedFrames() - rendered) / wall;
        state.counters["window_scale"] = display.scale();
    }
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

// A view that draws nothing and notes when a frame's drawing reaches it.
class FrameStamp : public ui::View {
  public:
    using ui::View::View;
    void drawRect(const ui::Rect&) override { drawnAt = std::chrono::steady_clock::now(); }
    std::chrono::steady_clock::time_point drawnAt;
};

void ChangeReachesTheScreen(benchmark::State& state) {
    Screen screen;
    if (!screen.display) {
        state.SkipWithError("no window could be opened");
        return;
    }
    // Under the label: the first thing a frame drawing the label draws after the window.
    auto stamp = std::make_shared<FrameStamp>(screen.window->bounds());
    screen.window->insertSubview(stamp, 0);
    auto& loop = foundation::RunLoop::main();
    std::vector<double> latencies, waits, draws, lates;
    long changes = 0;
    const double rests[] = {0.0, 0.005, 0.010, 0.020, 0.040};
    auto seconds = [](auto duration) { return std::chrono::duration<double>(duration).count(); };
    const auto frame = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(1.0 / 60.0));
    for (auto _ : state) {
        loop.runUntil(nullptr, rests[changes % 5]);
        const long rendered = screen.display->renderedFrames();
        const auto frameBefore = stamp->drawnAt;
        screen.label->setText("Lirvane " + std::to_string(++changes));
        const auto start = std::chrono::steady_clock::now();
        loop.runUntil([&] { return screen.display->renderedFrames() > rendered; }, 1.0);
        const auto shown = std::chrono::steady_clock::now();
        state.SetIterationTime(seconds(shown - start));
        latencies.push_back(seconds(shown - start));
        waits.push_back(seconds(stamp->drawnAt - start));
        draws.push_back(seconds(shown - stamp->drawnAt));
        // When the frame was due: at once, or one frame after the one before began.
        lates.push_back(seconds(stamp->drawnAt - std::max(start, frameBefore + frame)));
    }
    auto at = [](std::vector<double>& values, double share) {
        std::sort(values.begin(), values.end());
        return 1000.0 * values[std::size_t(share * double(values.size() - 1))];
    };
    state.counters["median_ms"] = at(latencies, 0.5);
    state.counters["p95_ms"] = at(latencies, 0.95);
    state.counters["worst_ms"] = at(latencies, 1.0);
    state.counters["worst_wait_ms"] = at(waits, 1.0);
    state.counters["worst_draw_ms"] = at(draws, 1.0);
    state.counters["median_late_ms"] = at(lates, 0.5);
    state.counters["p95_late_ms"] = at(lates, 0.95);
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
    // The first frames (surfaces and buffers made) are no part of the measurement.
    runFor(0.5);
    watchPreview(state, *screen.display, *preview);
    session->stopRunning();
}
BENCHMARK(LivePreviewWindow)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

std::string findXvfb() {
    for (const char* dir : {"/usr/bin", "/usr/local/bin", "/bin"}) {
        const std::filesystem::path candidate = std::filesystem::path(dir) / "Xvfb";
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

// Runs the benchmark `child` (a filter naming one) again as a child of this program, in a
// window on an X server of its own whose screen is the state's W × H pixels, and reports its
// counters.
void measureOnScreen(benchmark::State& state, const std::string& child,
                     const std::vector<const char*>& counters) {
    const std::string size = std::to_string(state.range(0)) + "x" + std::to_string(state.range(1));
    const std::string xvfb = findXvfb();
    if (xvfb.empty()) {
        state.SkipWithError("Xvfb is not installed (Debian package xvfb)");
        return;
    }
    // Xvfb picks a free display itself and writes its number on a pipe.
    int displayPipe[2];
    if (::pipe2(displayPipe, O_CLOEXEC) != 0) {
        state.SkipWithError("no pipe for Xvfb's display number");
        return;
    }
    auto server = testsupport::ChildProcess::spawn(
        {xvfb, "-displayfd", std::to_string(displayPipe[1]), "-screen", "0", size + "x24",
         "-nolisten", "tcp", "-noreset"},
        {}, displayPipe[1]);
    ::close(displayPipe[1]);
    std::string number;
    char c;
    while (::read(displayPipe[0], &c, 1) == 1 && c != '\n')
        number += c;
    ::close(displayPipe[0]);
    if (number.empty()) {
        state.SkipWithError(("Xvfb could not start: " + server.readAll()).c_str());
        return;
    }
    char report[] = "/tmp/bench_idle-screen-XXXXXX";
    const int reportFd = ::mkstemp(report);
    if (reportFd >= 0)
        ::close(reportFd);
    for (auto _ : state) {
        // The whole window, SDL's connection to its server included, is the child's: one
        // process talks to one X server.
        const auto ran = testsupport::ChildProcess::run(
            {std::filesystem::read_symlink("/proc/self/exe").string(),
             "--benchmark_filter=" + child, std::string("--benchmark_out=") + report,
             "--benchmark_out_format=json"},
            {{"DISPLAY", ":" + number}, {"SDL_VIDEODRIVER", "x11"}});
        std::ifstream in(report);
        const std::string text{std::istreambuf_iterator<char>(in), {}};
        const auto parsed = foundation::json::parse(text);
        const Json* runs = parsed ? foundation::json::get(*parsed, "benchmarks") : nullptr;
        const Json* run = runs ? foundation::json::at(*runs, 0) : nullptr;
        if (!ran || !run ||
            foundation::json::boolFromValue(foundation::json::get(*run, "error_occurred"))) {
            state.SkipWithError(("the window on " + size + " was not measured").c_str());
            break;
        }
        for (const char* counter : counters)
            state.counters[counter] = foundation::json::number(*run, counter);
    }
    ::unlink(report);
    server.finish(SIGTERM);
}

void LivePreviewOnScreen(benchmark::State& state) {
    measureOnScreen(state, "^LivePreviewWindow/",
                    {"cpu_percent_of_a_core", "page_faults_per_second", "frames_shown_per_second",
                     "frames_rendered_per_second", "window_scale"});
}
BENCHMARK(LivePreviewOnScreen)
    ->Args({1024, 768})
    ->Args({1366, 768})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

// The camera's live picture in a window's tree, null when there is none.
ui::CaptureVideoPreviewLayer* findPreview(ui::View& view) {
    if (auto* preview = dynamic_cast<ui::CaptureVideoPreviewLayer*>(&view))
        return preview;
    for (const auto& sub : view.subviews()) {
        if (auto* found = findPreview(*sub))
            return found;
    }
    return nullptr;
}

void CameraScreenWindow(benchmark::State& state) {
    if (!std::getenv("DISPLAY") && !std::getenv("SDL_VIDEODRIVER"))
        ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    foundation::tuneAllocator();
    foundation::Clock::useReal();
    foundation::RunLoop::main().bindToCurrentThread();
    // A device of its own, nothing outside the machine, the camera's test pattern, and the
    // camera as the first screen.
    benchdevice::device();
    for (const auto& [name, value] : testsupport::offlineEnvironment())
        ::setenv(name.c_str(), value.c_str(), 1);
    ::setenv(foundation::Config::environmentName("camera.source").c_str(), "pattern", 1);
    foundation::Config::shared().reload();
    foundation::UserDefaults::standard().setBool(true, RootSceneNavigation::kFirstScreenCameraKey);
    auto delegate = localservicetest::launchTheApplication();
    auto window = delegate->window();
    if (!window) {
        state.SkipWithError("the application made no window");
        return;
    }
    display::DisplayWindow display(window);
    if (!display.open()) {
        state.SkipWithError(("no window could be opened: " + display.lastError()).c_str());
        return;
    }
    display.pump();
    // The first frames (the screen's pictures made, the camera started) are no part of the
    // measurement.
    runFor(2.0);
    ui::CaptureVideoPreviewLayer* preview = findPreview(*window);
    if (!preview) {
        state.SkipWithError("the camera's picture is not on the screen");
        return;
    }
    watchPreview(state, display, *preview);
    display.close();
    ui::Application::sharedApplication().setDelegate(nullptr);
}
BENCHMARK(CameraScreenWindow)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void CameraScreenOnScreen(benchmark::State& state) {
    measureOnScreen(state, "^CameraScreenWindow/",
                    {"cpu_percent_of_a_core", "page_faults_per_second", "frames_shown_per_second",
                     "frames_rendered_per_second", "window_scale"});
}
BENCHMARK(CameraScreenOnScreen)
    ->Args({1024, 768})
    ->Args({1366, 768})
    ->Args({1920, 1080})
    ->Args({2560, 1440})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

BENCHMARK(ChangeReachesTheScreen)->Iterations(200)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

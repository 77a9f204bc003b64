// The camera's budgets: a 4032 × 3024 shot made into the 640 × 640 working photo (< 150 ms,
// off the main thread), preview frames reaching the preview layer and going through the
// heaviest shipped recipe with its read-back (< 33 ms a frame, 30 frames a second), and a
// step of the camera roll's grid over a 1,000-photo album (< 16 ms).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>

#include "BenchDevice.h"
#include "PipelineBench.h"
#include "app/camera/CameraPorts.h"
#include "app/camera/CameraRollFlow.h"
#include "app/camera/CameraRollViewController.h"
#include "app/camera/CameraScenes.h"
#include "app/camera/SquarePhoto.h"
#include "app/filters/FiltersManager.h"
#include "app/filters/LirvaneFilter.h"
#include "app/filters/LirvaneFilterOperation.h"
#include "app/filters/LirvaneFilterRecipe.h"
#include "app/service/LRVAlbumLibraryManager.h"
#include "app/shell/CameraPortAdapters.h"
#include "platform/display/Renderer.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/gpu/GPUImageContext.h"
#include "platform/gpu/KernelPool.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/ImageIO.h"
#include "platform/media/CaptureDevice.h"
#include "platform/media/CaptureSession.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/ui/CaptureVideoPreviewLayer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "support/ScriptedCamera.h"

namespace {

namespace fs = std::filesystem;
using pipelinebench::processSeconds;

void reportCpu(benchmark::State& state, double cpuSeconds) {
    if (cpuSeconds > 0)
        state.counters["cpu_ms"] = cpuSeconds * 1e3 / double(state.iterations());
}

// A photo-like sensor picture: smooth light across it, detail and a little noise, so that
// the JPEG is as large as a camera's.
graphics::Image sensorPicture(int width, int height) {
    graphics::Image image(width, height);
    std::mt19937 noise(7);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = image.pixel(0, y);
        for (int x = 0; x < width; ++x) {
            const int n = int(noise() % 17) - 8;
            const double fx = double(x) / width, fy = double(y) / height;
            const double detail = 40 * std::sin(x * 0.05) * std::cos(y * 0.04);
            row[x * 4 + 0] = std::uint8_t(std::clamp(60 + 150 * fx + detail + n, 0.0, 255.0));
            row[x * 4 + 1] = std::uint8_t(std::clamp(90 + 120 * fy - detail / 2 + n, 0.0, 255.0));
            row[x * 4 + 2] = std::uint8_t(std::clamp(200 - 120 * fx * fy + n, 0.0, 255.0));
            row[x * 4 + 3] = 255;
        }
    }
    return image;
}

const std::vector<std::uint8_t>& cameraShot() {
    static const auto jpeg = graphics::encodeJPEG(sensorPicture(4032, 3024), 0.92);
    return jpeg;
}

// The shot's JPEG to the working photo: decode (reduced when the crop allows), square cut
// by the zoom, quarter turn for portrait, 640 × 640. Arg: the zoom.
void BM_ShotProcessing(benchmark::State& state) {
    const auto& jpeg = cameraShot();
    const double zoom = double(state.range(0));
    const double start = processSeconds();
    for (auto _ : state) {
        auto photo = SquarePhoto::fromShot(jpeg, zoom, 1, false);
        benchmark::DoNotOptimize(photo.data());
    }
    reportCpu(state, processSeconds() - start);
    state.counters["jpeg_MB"] = double(jpeg.size()) / 1e6;
}
BENCHMARK(BM_ShotProcessing)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same, then the JPEG the library saves (quality 0.9).
void BM_ShotProcessingAndSavedJpeg(benchmark::State& state) {
    const auto& jpeg = cameraShot();
    const double start = processSeconds();
    for (auto _ : state) {
        auto photo = SquarePhoto::fromShot(jpeg, 1, 1, false);
        auto saved = graphics::encodeJPEG(photo, 0.9);
        benchmark::DoNotOptimize(saved.data());
    }
    reportCpu(state, processSeconds() - start);
}
BENCHMARK(BM_ShotProcessingAndSavedJpeg)->Unit(benchmark::kMillisecond)->UseRealTime();

// A session on the manual clock whose camera shows 640 × 640 frames.
struct PreviewRig {
    std::shared_ptr<testsupport::ScriptedCamera> camera =
        std::make_shared<testsupport::ScriptedCamera>();
    std::shared_ptr<media::CaptureSession> session = media::CaptureSession::create();
    std::shared_ptr<ui::CaptureVideoPreviewLayer> layer;

    PreviewRig() {
        foundation::Clock::useManual();
        camera->setFrame(pipelinebench::photo(640));
        session->addInput(std::make_shared<media::CaptureDevice>(
            "bench", "Back Camera", media::CaptureDevicePosition::Back, camera));
        layer = ui::CaptureVideoPreviewLayer::layerWithSession(session);
        layer->setVideoGravity(ui::LayerVideoGravity::ResizeAspectFill);
        layer->setFrame({0, 0, 320, 408});
        session->startRunning();
    }
    ~PreviewRig() {
        session->stopRunning();
        foundation::Clock::useReal();
    }
    // One tick of the session's 1/30 s timer: the frame taken, turned upright and shown.
    void nextFrame() {
        foundation::RunLoop::main().advance(ui::CaptureVideoPreviewLayer::kFrameInterval);
    }
};

void BM_PreviewFrameToLayer(benchmark::State& state) {
    PreviewRig rig;
    const double start = processSeconds();
    for (auto _ : state) {
        rig.nextFrame();
        benchmark::DoNotOptimize(rig.layer->image().data());
    }
    reportCpu(state, processSeconds() - start);
    state.counters["frames"] = double(rig.layer->framesShown());
}
BENCHMARK(BM_PreviewFrameToLayer)->Unit(benchmark::kMillisecond)->UseRealTime();

// The filter engine as the editor has it: the built-in list, an analysed photo.
FiltersManager& filters() {
    static FiltersManager& shared = []() -> FiltersManager& {
        // A sandbox of this run's own, removed at its exit: two runs at once share nothing.
        foundation::Sandbox::setHome(benchdevice::device().root / "looks");
        foundation::RunLoop::main().bindToCurrentThread();
        auto& m = FiltersManager::sharedManager();
        (void)m.filters();
        const auto photo = pipelinebench::photo(640);
        m.autolevel(photo, nullptr);
        m.getPixelsFromImage(photo, 235, [&m](FiltersManager::HighlightPoints p) {
            m.setLastImageHighlightPoints(p);
        });
        GPUImageContext::waitForProcessingQueue();
        return m;
    }();
    return shared;
}

// One 640 × 640 frame through a look, read back.
graphics::Image renderFrame(const graphics::Image& frame, const ui::IndexPath& path) {
    auto operation = std::make_shared<LirvaneFilterOperation>(
        std::make_shared<const graphics::Image>(frame), path);
    LirvaneFilterOperation::Image out;
    operation->setCompleteHandler([&](const LirvaneFilterOperation::Image& image) { out = image; });
    operation->start();
    return out ? *out : graphics::Image();
}

// The recipe variant of the shipped list that takes longest at 640 (static filters are
// not recipes), found by rendering each one, warm.
const ui::IndexPath& heaviestRecipe() {
    static const ui::IndexPath path = [] {
        gpu::KernelPool::shared().setThreadCount(2);
        const auto& list = filters().filters();
        const auto frame = pipelinebench::photo(640);
        ui::IndexPath heaviest{0, 0};
        double longest = -1;
        for (std::size_t section = 0; section < list.size(); ++section) {
            if (list[section]->staticFilter())
                continue;
            for (std::size_t row = 0; row < list[section]->recipes().size(); ++row) {
                const ui::IndexPath candidate{long(section), long(row)};
                renderFrame(frame, candidate);
                // The shortest of three, so that a busy moment does not pick it.
                double took = 1e9;
                for (int i = 0; i < 3; ++i) {
                    const auto start = std::chrono::steady_clock::now();
                    renderFrame(frame, candidate);
                    took = std::min(took, std::chrono::duration<double>(
                                              std::chrono::steady_clock::now() - start)
                                              .count());
                }
                if (took > longest)
                    longest = took, heaviest = candidate;
            }
        }
        return heaviest;
    }();
    return path;
}

// Each preview frame, 640 × 640, through the heaviest shipped recipe and read back.
// Arg: kernel threads.
void BM_PreviewFrameThroughHeaviestRecipe(benchmark::State& state) {
    const auto path = heaviestRecipe();
    gpu::KernelPool::shared().setThreadCount(int(state.range(0)));
    const auto frame = pipelinebench::photo(640);
    renderFrame(frame, path);
    const double start = processSeconds();
    for (auto _ : state) {
        auto out = renderFrame(frame, path);
        benchmark::DoNotOptimize(out.data());
    }
    reportCpu(state, processSeconds() - start);
    state.SetLabel(filters().filters()[std::size_t(path.section)]->displayName().value_or("?") +
                   " variant " + std::to_string(path.row));
}
BENCHMARK(BM_PreviewFrameThroughHeaviestRecipe)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The camera roll over an album of 1,000 photos (640 × 640, as the camera saves them),
// raised; a step scrolls the grid by 40 points, lays out its cells (reused) with their
// thumbnails and draws the window at 2×.
class RollRig {
  public:
    RollRig() {
        root_ = fs::temp_directory_path() / ("lirvane-bench-roll-" + std::to_string(::getpid()));
        fs::remove_all(root_);
        foundation::Sandbox::setHome(root_ / "home");
        foundation::Clock::useManual();
        const fs::path folder = media::PhotoLibrary::shared().folder() / "Camera Roll";
        fs::create_directories(folder);
        const auto now = fs::file_time_type::clock::now();
        for (int i = 0; i < 1000; ++i) {
            graphics::Context c({640, 640}, true, 1);
            c.setFillColor(graphics::Color::rgb255(40 + i % 200, 90 + i * 7 % 150, 200 - i % 180));
            c.fillRect({0, 0, 640, 640});
            c.setFillColor(graphics::Color::white());
            c.fillEllipse({double(160 + i % 100), 160, 320, 320});
            const auto jpeg = graphics::encodeJPEG(c.makeImage(), 0.9);
            const fs::path path = folder / ("IMG_" + std::to_string(10000 + i) + ".JPG");
            std::ofstream(path, std::ios::binary)
                .write(reinterpret_cast<const char*>(jpeg.data()), std::streamsize(jpeg.size()));
            fs::last_write_time(path, now - std::chrono::seconds(2000 - i));
        }
        foundation::Config::shared().set("device.systemVersion", "7.1");
        LRVAlbumLibraryManager::sharedManager().isAccessable();
        CameraScenes::registerScenes(CameraPortAdapters::make());
        roll_ = CameraScenes::instantiateCameraRoll();
        window_ = std::make_shared<ui::Window>();
        window_->setRootViewController(std::make_shared<ui::NavigationController>(roll_));
        window_->makeKeyAndVisible();
        settle();
        roll_->rollViewToUpScroll();
        settle();
    }
    ~RollRig() {
        window_.reset();
        roll_.reset();
        foundation::Clock::useReal();
        fs::remove_all(root_);
    }
    void settle() {
        for (int i = 0; i < 10; ++i) {
            foundation::dispatch::waitForGlobalIdle();
            foundation::RunLoop::main().advance(0.1);
        }
    }
    // Scrolls down by 40 points, back to the top at the end.
    void step() {
        auto table = roll_->pictureTableView();
        ui::Point offset = table->contentOffset();
        offset.y += 40;
        if (offset.y > table->contentSize().height - table->bounds().height())
            offset.y = 0;
        table->setContentOffset(offset);
        ui::View::layoutPendingViews();
        window_->layoutIfNeeded();
        benchmark::DoNotOptimize(renderer_.snapshot(*window_, 2).data());
    }
    std::size_t liveCells() const { return roll_->pictureTableView()->numberOfLiveCells(); }
    std::size_t photos() const { return roll_->flow().pictureArray().size(); }

  private:
    fs::path root_;
    std::shared_ptr<CameraRollViewController> roll_;
    std::shared_ptr<ui::Window> window_;
    display::Renderer renderer_;
};

void BM_CameraRollGridStep(benchmark::State& state) {
    RollRig rig;
    const double start = processSeconds();
    for (auto _ : state)
        rig.step();
    reportCpu(state, processSeconds() - start);
    state.counters["photos"] = double(rig.photos());
    state.counters["cells"] = double(rig.liveCells());
}
BENCHMARK(BM_CameraRollGridStep)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(500);

}  // namespace

// The camera's budgets: a 4032 × 3024 shot made into the 640 × 640 working photo (< 150 ms,
// off the main thread), preview frames reaching the preview layer and going through a
// heavy filter chain with its read-back (< 33 ms a frame, 30 frames a second), and a step
// of the camera roll's grid over a 1,000-photo album (< 16 ms).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>

#include "PipelineBench.h"
#include "app/camera/CameraRollViewController.h"
#include "app/camera/LRVAlbumLibraryManager.h"
#include "app/camera/NewCameraViewController.h"
#include "platform/display/Renderer.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/gpu/GPUImageFastBlurFilter.h"
#include "platform/gpu/GPUImageLevelsFilter.h"
#include "platform/gpu/GPUImageMotionBlurFilter.h"
#include "platform/gpu/GPUImagePicture.h"
#include "platform/gpu/GPUImageSaturationFilter.h"
#include "platform/gpu/GPUImageScreenBlendFilter.h"
#include "platform/gpu/GPUImageSoftLightBlendFilter.h"
#include "platform/gpu/GPUImageToneCurveFilter.h"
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
        auto photo = NewCameraViewController::squarePhotoFromShot(jpeg, zoom, 1, false);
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
        auto photo = NewCameraViewController::squarePhotoFromShot(jpeg, 1, 1, false);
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

// Each preview frame through a heavy chain and read back. Until the recipe interpreter
// lands this stands in for the heaviest recipe: the shape of the cross-light statics, two
// sub-renders of levels, two 9-tap motion blurs, a fast blur and levels, each read back
// and uploaded again, then tone curve, saturation, a screen blend with the sub-render and
// a soft-light blend with an overlay picture. Arg: kernel threads.
void BM_PreviewFrameThroughHeavyChain(benchmark::State& state) {
    gpu::KernelPool::shared().setThreadCount(int(state.range(0)));
    const auto frame = pipelinebench::photo(640);
    auto overlay = std::make_shared<GPUImagePicture>(pipelinebench::photo(640, false));

    auto subRender = [](const graphics::Image& image, float size) {
        auto picture = std::make_shared<GPUImagePicture>(image);
        auto levels = std::make_shared<GPUImageLevelsFilter>();
        levels->setMin(0.2f, 1.4f, 0.9f);
        auto motionA = std::make_shared<GPUImageMotionBlurFilter>();
        motionA->setBlurSize(size);
        motionA->setBlurAngle(45);
        auto motionB = std::make_shared<GPUImageMotionBlurFilter>();
        motionB->setBlurSize(size);
        motionB->setBlurAngle(135);
        auto fast = std::make_shared<GPUImageFastBlurFilter>();
        fast->setBlurSize(2);
        auto levelsOut = std::make_shared<GPUImageLevelsFilter>();
        levelsOut->setMin(0.05f, 0.8f, 1.0f);
        picture->addTarget(levels);
        levels->addTarget(motionA);
        motionA->addTarget(motionB);
        motionB->addTarget(fast);
        fast->addTarget(levelsOut);
        picture->processImage();
        return levelsOut->imageFromCurrentFramebuffer();
    };

    const double start = processSeconds();
    for (auto _ : state) {
        graphics::Image copy = frame;
        const auto first = subRender(copy, 10);
        const auto second = subRender(first, 20);
        auto picture = std::make_shared<GPUImagePicture>(std::move(copy));
        auto light = std::make_shared<GPUImagePicture>(second);
        auto curve = std::make_shared<GPUImageToneCurveFilter>();
        curve->setRgbCompositeControlPoints({{0, 0.05}, {0.4, 0.5}, {1, 1}});
        auto saturation = std::make_shared<GPUImageSaturationFilter>();
        saturation->setSaturation(1.2f);
        auto screen = std::make_shared<GPUImageScreenBlendFilter>();
        auto soft = std::make_shared<GPUImageSoftLightBlendFilter>();
        picture->addTarget(curve);
        curve->addTarget(saturation);
        saturation->addTarget(screen);
        light->addTarget(screen, 1);
        screen->addTarget(soft);
        overlay->addTarget(soft, 1);
        light->processImage();
        overlay->processImage();
        picture->processImage();
        auto out = soft->imageFromCurrentFramebuffer();
        benchmark::DoNotOptimize(out.data());
        overlay->removeAllTargets();
    }
    reportCpu(state, processSeconds() - start);
}
BENCHMARK(BM_PreviewFrameThroughHeavyChain)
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
            c.fillEllipse({160 + i % 100, 160, 320, 320});
            const auto jpeg = graphics::encodeJPEG(c.makeImage(), 0.9);
            const fs::path path = folder / ("IMG_" + std::to_string(10000 + i) + ".JPG");
            std::ofstream(path, std::ios::binary)
                .write(reinterpret_cast<const char*>(jpeg.data()), std::streamsize(jpeg.size()));
            fs::last_write_time(path, now - std::chrono::seconds(2000 - i));
        }
        foundation::Config::shared().set("device.systemVersion", "7.1");
        LRVAlbumLibraryManager::sharedManager().isAccessable();
        roll_ = CameraRollViewController::instantiateFromStoryboard();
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
    std::size_t photos() const { return roll_->pictureArray().size(); }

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

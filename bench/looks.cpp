// Whole renders of the editor: a render operation of each look of the built-in list at
// 640 × 640 with its static blur, the colour-slider and RGB groups, a circular blur and a
// frame, and the same look as the 90 × 90 preview (thumbnail textures, no blur or frame);
// every static filter at both sizes. The kernel pool has two threads. Warm figures have the
// overlay textures and per-photo masks cached, as at the editor's second render; at 640 × 640
// each look is also rendered cold (a photo never seen, every cache emptied first, as at the
// first render of a new photo, once what the editor prepares when a photo arrives is done),
// cold while that preparation runs (asked for as it starts, as a person who picks a look at
// once; "during"), and warm on a photo turned a quarter (the editor's turned copy, made once for
// the rotation). Arrival/640 is that preparation itself, for a photo never seen. Wall time per
// render, and the CPU time of the whole process as a counter.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <future>
#include <string>

#include "BenchDevice.h"
#include "PipelineBench.h"
#include "app/filters/CustomGPUImageFilterGroup.h"
#include "app/filters/FiltersManager.h"
#include "app/filters/LirvaneFilter.h"
#include "app/filters/LirvaneFilterOperation.h"
#include "app/filters/LirvaneFilterRecipe.h"
#include "app/filters/OverlayTextureCache.h"
#include "app/filters/SourceImageTextureCache.h"
#include "app/uikit/UIImage+alpha.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/gpu/GPUImageContext.h"
#include "platform/gpu/KernelPool.h"

namespace {

using pipelinebench::processSeconds;

FiltersManager& manager() {
    static FiltersManager& shared = []() -> FiltersManager& {
        // A sandbox of this run's own, removed at its exit: two runs at once share nothing.
        foundation::Sandbox::setHome(benchdevice::device().root / "looks");
        foundation::RunLoop::main().bindToCurrentThread();
        gpu::KernelPool::shared().setThreadCount(2);
        auto& m = FiltersManager::sharedManager();
        (void)m.filters();
        // An analysed photo, as in the editor.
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

std::shared_ptr<const graphics::Image> source(int side) {
    static auto full = std::make_shared<const graphics::Image>(pipelinebench::photo(640));
    static auto preview = std::make_shared<const graphics::Image>(full->resized(90, 90));
    return side == 640 ? full : preview;
}

std::shared_ptr<const graphics::Image> turnedSource() {
    static auto turned =
        std::make_shared<const graphics::Image>(alpha::rotateImageWithAngle(*source(640), 90));
    return turned;
}

enum class Mode { Warm, Cold, During, Turned };

// A photo never seen, every cache emptied.
std::shared_ptr<const graphics::Image> unseenPhoto(int side) {
    auto photo = std::make_shared<const graphics::Image>(pipelinebench::photo(side));
    SourceImageTextureCache::shared().removeAllObjects();
    OverlayTextureCache::shared().removeAllObjects();
    return photo;
}

// What the editor starts when a photo arrives (its analyses, the looks' work from its pixels,
// then the stars at its highlights), finished when the future is ready.
std::future<void> startArrival(const std::shared_ptr<const graphics::Image>& photo) {
    auto prepared = std::make_shared<std::promise<void>>();
    auto future = prepared->get_future();
    FiltersManager::preparePhoto(photo, [prepared] { prepared->set_value(); });
    return future;
}

void arrive(const std::shared_ptr<const graphics::Image>& photo) {
    startArrival(photo).wait();
}

// One render as the editor queues it, the adjustment groups built for it (in flight from then
// on, as the editor's).
void render(const ui::IndexPath& path, int side, bool adjustments,
            const std::shared_ptr<const graphics::Image>& photo, int rotation) {
    const gpu::KernelPool::Foreground asked;
    auto& m = manager();
    LirvaneFilterOperation::Group blur, slider, rgb, frame;
    if (adjustments) {
        slider = m.sliderColorFilterGroupWithBrightness(20, 10, 15, 0);
        rgb = m.sliderColorFilterGroupWithBrightnessWithRed(1.05f, 1, 0.95f);
        if (side == 640) {
            blur = m.blurFilterGroupWithBlurType(1, 0.3f, {0.5, 0.5}, 2.0f, 0, 0.1f);
            frame = m.frameMixFilterWithName("frame01.png");
        }
    }
    auto operation =
        std::make_shared<LirvaneFilterOperation>(photo, path, blur, slider, rgb, frame, rotation);
    LirvaneFilterOperation::Image out;
    operation->setCompleteHandler([&](const LirvaneFilterOperation::Image& image) { out = image; });
    operation->start();
    benchmark::DoNotOptimize(out);
}

void measure(benchmark::State& state, const ui::IndexPath& path, int side, bool adjustments,
             Mode mode) {
    const auto photo = mode == Mode::Turned ? turnedSource() : source(side);
    const int rotation = mode == Mode::Turned ? 90 : 0;
    render(path, side, adjustments, photo, rotation);  // warm
    double cpu = 0;
    for (auto _ : state) {
        auto fresh = photo;
        std::future<void> arrival;
        if (mode == Mode::Cold || mode == Mode::During) {
            state.PauseTiming();
            fresh = unseenPhoto(side);
            arrival = startArrival(fresh);
            if (mode == Mode::Cold)
                arrival.wait();
            state.ResumeTiming();
        }
        const double start = processSeconds();
        render(path, side, adjustments, fresh, rotation);
        cpu += processSeconds() - start;
        if (arrival.valid()) {
            state.PauseTiming();
            arrival.wait();
            state.ResumeTiming();
        }
    }
    state.counters["cpu_ms"] = cpu * 1e3 / double(state.iterations());
}

void measureArrival(benchmark::State& state) {
    (void)manager();
    double cpu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const auto photo = unseenPhoto(640);
        state.ResumeTiming();
        const double start = processSeconds();
        arrive(photo);
        cpu += processSeconds() - start;
    }
    state.counters["cpu_ms"] = cpu * 1e3 / double(state.iterations());
}

void registerLooks() {
    benchmark::RegisterBenchmark("Arrival/640", measureArrival)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    const auto& list = manager().filters();
    for (std::size_t section = 0; section < list.size(); ++section) {
        const auto& filter = list[section];
        const std::string kind = filter->staticFilter() ? "Static" : "Look";
        const std::string name =
            filter->staticFilter() ? *filter->staticFilter() : filter->displayName().value_or("?");
        for (std::size_t row = 0; row < filter->recipes().size(); ++row) {
            const ui::IndexPath path{long(section), long(row)};
            for (int side : {640, 90}) {
                for (Mode mode : {Mode::Warm, Mode::Cold, Mode::During, Mode::Turned}) {
                    if (side != 640 && mode != Mode::Warm)
                        continue;
                    const char* const suffixes[] = {"", "/cold", "/during", "/turned"};
                    const std::string label = kind + "/" + name + "/" + std::to_string(row) + "/" +
                                              std::to_string(side) + suffixes[int(mode)];
                    benchmark::RegisterBenchmark(
                        label.c_str(),
                        [path, side, mode,
                         statics = bool(filter->staticFilter())](benchmark::State& state) {
                            measure(state, path, side, !statics, mode);
                        })
                        ->Unit(benchmark::kMillisecond)
                        ->UseRealTime();
                }
            }
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    registerLooks();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// The edit screen's budgets (2 kernel threads): a slider commit shows its new preview
// within one frame (16 ms), also while a full render is running; building the real strip
// of 100 filters takes under 16 ms; Finish's synchronous render holds the main thread
// under 30 ms. The screen runs headless on the main run loop of the benchmark thread.

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>

#include "EditorBenchRig.h"
#include "PipelineBench.h"
#include "app/camera/CameraPorts.h"
#include "app/camera/NewMainViewController.h"
#include "app/camera/StaticFilterThumbnailsView.h"
#include "app/filters/FiltersManager.h"
#include "app/filters/LirvaneFilter.h"
#include "app/shell/CameraPortAdapters.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/gpu/GPUImageContext.h"
#include "platform/gpu/KernelPool.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Window.h"

namespace {

namespace fs = std::filesystem;
using editorbench::CountingEditor;
using editorbench::EditorRig;

// A colour slider as the panel has it, with its tag.
std::shared_ptr<ui::Slider> colourSlider(long tag, double value) {
    auto slider = std::make_shared<ui::Slider>(ui::Rect(0, 0, 200, 31));
    slider->setMinimumValue(-100);
    slider->setMaximumValue(100);
    slider->setTag(tag);
    slider->setValue(value);
    return slider;
}

// A brightness commit to its preview on the photo. Arg 1: a full render of the change
// before is still running when the commit comes.
void BM_SliderCommitToPreview(benchmark::State& state) {
    EditorRig rig;
    auto& editor = rig.editor();
    auto sliderPointer = colourSlider(1, 0);
    auto& slider = *sliderPointer;
    int value = 0;
    for (auto _ : state) {
        if (state.range(0) == 1) {
            state.PauseTiming();
            slider.setValue(++value % 100);
            editor.hsvViewDidChangeValue(slider);
            // Wait until the preview of that change is shown: its full render is now running.
            const int shown = editor.previews;
            foundation::RunLoop::main().runUntil([&] { return editor.previews > shown; }, 10);
            state.ResumeTiming();
        }
        const int before = editor.previews;
        slider.setValue(++value % 100);
        editor.hsvViewDidChangeValue(slider);
        foundation::RunLoop::main().runUntil([&] { return editor.previews > before; }, 10);
    }
    state.counters["fulls"] = editor.fulls;
    rig.settle();
}
BENCHMARK(BM_SliderCommitToPreview)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The real strip over 100 switched-on filters: every tile, the selection and the marks.
void BM_StripOf100Filters(benchmark::State& state) {
    const auto home =
        fs::temp_directory_path() / ("lirvane-bench-strip-" + std::to_string(::getpid()));
    fs::remove_all(home);
    foundation::Sandbox::setHome(home);
    foundation::RunLoop::main().bindToCurrentThread();
    FiltersManager::FilterList list;
    for (int i = 0; i < 100; ++i) {
        Json entry = {{"identifier", i + 1}, {"name", "Look " + std::to_string(i)}};
        if (i != 50)
            entry["recipes"] =
                Json::array({Json{{"recipe", Json::array()}}, Json{{"recipe", Json::array()}}});
        auto filter = LirvaneFilter::initWithDictionary(entry);
        filter->setNewFlag(i % 7 == 0);
        list.push_back(filter);
    }
    FiltersManager::sharedManager().setFilters(list);
    const auto ports = CameraPortAdapters::make();
    for (auto _ : state) {
        auto strip = StaticFilterThumbnailsView::initWithFrame({0, 0, 320, 92}, ports);
        strip->setup(true);
        benchmark::DoNotOptimize(strip->subviews().size());
    }
    fs::remove_all(home);
}
BENCHMARK(BM_StripOf100Filters)->Unit(benchmark::kMillisecond);

// Finish's render of the 640 × 640 photo through the look and the colour settings, on the
// calling (main) thread.
void BM_FinishRender(benchmark::State& state) {
    EditorRig rig;
    auto& editor = rig.editor();
    editor.hsvViewDidChangeValue(*colourSlider(2, 40));
    rig.settle();
    for (auto _ : state) {
        bool done = false;
        editor.editImageWithOriginalImage(editor.originalImage(), {rig.section(), 0},
                                          [&](const graphics::Image&) { done = true; });
        state.PauseTiming();
        foundation::RunLoop::main().runUntil([&] { return done; }, 10);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FinishRender)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// Throughput of the pipeline's kernels at 640×640, on one and on two threads. Items are pixels:
// items_per_second is pixels per second. The render of a whole chain is in bench_imaging.

#include <benchmark/benchmark.h>

#include <cstring>
#include <ctime>
#include <functional>
#include <memory>

#include "PipelineBench.h"
#include "app/filters/GPUImageBilateral2Filter.h"
#include "app/filters/GPUImageFaceFilter.h"
#include "app/filters/GPUImageLevelFilter.h"
#include "app/filters/GPUImageMaskedToneCurveFilter.h"
#include "app/filters/GPUImagePSOverlayBlendFilter.h"
#include "app/filters/GPUImagePopArtFilter.h"
#include "app/filters/GPUImageZedevazFilter.h"
#include "platform/gpu/GPUImageBrightnessFilter.h"
#include "platform/gpu/GPUImageContext.h"
#include "platform/gpu/GPUImageContrastFilter.h"
#include "platform/gpu/GPUImageFastBlurFilter.h"
#include "platform/gpu/GPUImageGammaFilter.h"
#include "platform/gpu/GPUImageGaussianBlurFilter.h"
#include "platform/gpu/GPUImageLevelsFilter.h"
#include "platform/gpu/GPUImageMotionBlurFilter.h"
#include "platform/gpu/GPUImageMultiplyBlendFilter.h"
#include "platform/gpu/GPUImageRGBFilter.h"
#include "platform/gpu/GPUImageSaturationFilter.h"
#include "platform/gpu/GPUImageScreenBlendFilter.h"
#include "platform/gpu/GPUImageSoftLightBlendFilter.h"
#include "platform/gpu/GPUImageToneCurveFilter.h"
#include "platform/gpu/KernelPool.h"
#include "platform/gpu/Texture.h"
#include "platform/graphics/Image.h"

namespace {

// Sets both the photo's size and the pixel counts in the reports, so the rates stay right if it is
// changed.
constexpr int kSide = 640;

graphics::Image photo() {
    return pipelinebench::photo(kSide);
}

using pipelinebench::processSeconds;
using pipelinebench::Source;

// Adds rates per CPU second to the wall time that the benchmark reports itself. For example, 1,000
// iterations of 640 × 640 = 409,600 pixels in 0.8 CPU seconds give 512 Mpx/s and 0.8 ms per
// iteration. A reading of zero, too short for the clock, adds no counters, since the rate would
// divide by it.
void reportCpu(benchmark::State& state, double cpuSeconds, double pixelsPerIteration) {
    if (cpuSeconds <= 0)
        return;
    state.counters["cpu_Mpx_per_s"] =
        pixelsPerIteration * double(state.iterations()) / cpuSeconds / 1e6;
    state.counters["cpu_ms"] = cpuSeconds * 1e3 / double(state.iterations());
}

using Factory = std::function<std::shared_ptr<GPUImageFilter>()>;

// Builds a small chain of one or two sources and the filter, then times pushes through it. The
// benchmark's argument is the thread count; the pool is shared between benchmarks, so each run
// sets its own count before anything is rendered.
void runKind(benchmark::State& state, const Factory& make, bool twoInputs) {
    gpu::KernelPool::shared().setThreadCount(static_cast<int>(state.range(0)));
    const auto image = photo();
    auto base = std::make_shared<Source>(image);
    auto overlay = std::make_shared<Source>(image);
    auto filter = make();
    base->addTarget(filter);
    if (twoInputs) {
        // The second input gets the same photo at index 1. It is pushed once, before the clock
        // starts, so a timed round pushes the base alone.
        overlay->addTarget(filter, 1);
        overlay->push();
    }
    // Read after the setup, so that making the sources and the filter is left out of the CPU
    // figures.
    const double start = processSeconds();
    for (auto _ : state) {
        // The round ends only after the synchronous call below, so the work of this push cannot
        // slip into the next round or past the last clock reading.
        base->push();
        // Taken as the next stage would take it: table kinds make their pixels only then.
        GPUImageContext::runSynchronouslyOnVideoProcessingQueue(
            [&] { benchmark::DoNotOptimize(filter->framebufferForOutput()->data()); });
    }
    reportCpu(state, processSeconds() - start, double(kSide) * kSide);
    // The product starts with the 64-bit iteration count, so it does not overflow an int: 10,000
    // iterations already make 4,096,000,000 pixels.
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}

// For filters that are measured as their default constructor leaves them.
template <class T>
Factory plain() {
    return [] { return std::make_shared<T>(); };
}

// A factory with a comma outside round brackets has to be wrapped in an extra pair, or the
// preprocessor would split it into several arguments; braces do not protect a comma. Each kind
// runs with one and with two threads, in wall time, because only that gets shorter when a second
// thread helps.
#define KIND(name, factory, two)              \
    void BM_##name(benchmark::State& state) { \
        runKind(state, factory, two);         \
    }                                         \
    BENCHMARK(BM_##name)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime()

// The settings here and in the next kinds are off their neutral values (0 for brightness, 1 for
// contrast, saturation and red), so the output really differs from the input.
KIND(Brightness, ([] {
         auto f = std::make_shared<GPUImageBrightnessFilter>();
         f->setBrightness(0.1f);
         return f;
     }),
     false);
KIND(Contrast, ([] {
         auto f = std::make_shared<GPUImageContrastFilter>();
         f->setContrast(1.3f);
         return f;
     }),
     false);
KIND(Saturation, ([] {
         auto f = std::make_shared<GPUImageSaturationFilter>();
         f->setSaturation(1.3f);
         return f;
     }),
     false);
KIND(RGB, ([] {
         auto f = std::make_shared<GPUImageRGBFilter>();
         f->setRed(1.1f);
         return f;
     }),
     false);
KIND(Levels, ([] {
         auto f = std::make_shared<GPUImageLevelsFilter>();
         f->setMin(0.1f, 1.2f, 0.9f);
         return f;
     }),
     false);
// The middle point lies off the diagonal, 0.3 going to 0.4, so the curve is not the identity.
KIND(ToneCurve, ([] {
         auto f = std::make_shared<GPUImageToneCurveFilter>();
         f->setRgbCompositeControlPoints({{0, 0}, {0.3, 0.4}, {1, 1}});
         return f;
     }),
     false);
// The ends are given as 17 and 240 here, while Levels above takes fractions.
KIND(Level, ([] {
         auto f = std::make_shared<GPUImageLevelFilter>();
         f->setMax(240);
         f->setMid(1.313f);
         f->setMin(17);
         return f;
     }),
     false);
KIND(ScreenBlend, plain<GPUImageScreenBlendFilter>(), true);
KIND(MultiplyBlend, plain<GPUImageMultiplyBlendFilter>(), true);
KIND(SoftLightBlend, plain<GPUImageSoftLightBlendFilter>(), true);
// Takes its strength in the constructor, so plain, which passes no arguments, cannot make it.
KIND(PSOverlayBlend, ([] { return std::make_shared<GPUImagePSOverlayBlendFilter>(0.7f); }), true);
KIND(Zedevaz, plain<GPUImageZedevazFilter>(), false);
KIND(PopArt, plain<GPUImagePopArtFilter>(), false);
KIND(Face, plain<GPUImageFaceFilter>(), false);
KIND(GaussianBlur9Tap, plain<GPUImageGaussianBlurFilter>(), false);
KIND(FastBlur6Passes, ([] {
         auto f = std::make_shared<GPUImageFastBlurFilter>();
         f->setBlurSize(2.0f);
         f->setBlurPasses(6);
         return f;
     }),
     false);
// The longer of the star look's two smears.
KIND(MotionBlur20At45, ([] {
         auto f = std::make_shared<GPUImageMotionBlurFilter>();
         f->setBlurAngle(45.0f);
         f->setBlurSize(20.0f);
         return f;
     }),
     false);
KIND(Bilateral, ([] {
         auto f = std::make_shared<GPUImageBilateral2Filter>();
         f->setBlurSize(2.0f);
         f->setDistanceNormalizationFactor(8.0f);
         return f;
     }),
     false);
// The curve narrows the range to 0.1 to 0.9. As with the blends, the photo serves as both inputs.
KIND(MaskedToneCurve, ([] {
         auto f = std::make_shared<GPUImageMaskedToneCurveFilter>();
         f->setRGBControlPoints({{0, 0.1}, {1, 0.9}});
         return f;
     }),
     true);

}  // namespace

// The image-speed table: one benchmark per operation the pipeline and the image layer spend
// their time in, each at 640² and 2048² on one and two kernel threads, with a plain memcpy of
// the same picture for scale. items_per_second is output pixels per second of wall time;
// cpu_Mpx_per_s divides by the CPU time of the whole process (every thread), which a busy
// machine disturbs less; busiest_thread_ms is the CPU time of the thread that worked most, per
// iteration: what the wall time would be on an idle machine, which makes two threads
// comparable with one when other programs hold the processors.
//
//   build/release/bench/bench_imaging --benchmark_repetitions=5
//                                     --benchmark_report_aggregates_only=true

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <vector>

#include "PipelineBench.h"
#include "platform/gpu/GPUImageBrightnessFilter.h"
#include "platform/gpu/GPUImageContext.h"
#include "platform/gpu/GPUImageContrastFilter.h"
#include "platform/gpu/GPUImageGaussianBlurFilter.h"
#include "platform/gpu/GPUImageGaussianSelectiveBlurFilter.h"
#include "platform/gpu/GPUImageLevelsFilter.h"
#include "platform/gpu/GPUImageMotionBlurFilter.h"
#include "platform/gpu/GPUImagePicture.h"
#include "platform/gpu/GPUImageRGBFilter.h"
#include "platform/gpu/GPUImageSaturationFilter.h"
#include "platform/gpu/GPUImageToneCurveFilter.h"
#include "platform/gpu/Kernel.h"
#include "platform/gpu/KernelPool.h"
#include "platform/gpu/KernelWidth.h"
#include "platform/gpu/Texture.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/Image.h"

#ifdef LIRVANE_HAVE_OPENCV
#include <opencv2/core.hpp>
#endif

namespace {

using pipelinebench::busiestThread;
using pipelinebench::photo;
using pipelinebench::processSeconds;
using pipelinebench::Source;
using pipelinebench::threadSeconds;

// Runs `step` once per iteration and reports output pixels per second, wall and CPU, and
// the CPU milliseconds of the busiest thread per iteration.
void measure(benchmark::State& state, double pixels, const std::function<void()>& step) {
    const auto threadsBefore = threadSeconds();
    const double start = processSeconds();
    for (auto _ : state)
        step();
    const double cpu = processSeconds() - start;
    const double busiest = busiestThread(threadsBefore, threadSeconds());
    const auto iterations = double(state.iterations());
    state.SetItemsProcessed(static_cast<std::int64_t>(pixels) * state.iterations());
    if (cpu > 0)
        state.counters["cpu_Mpx_per_s"] = pixels * iterations / cpu / 1e6;
    state.counters["busiest_thread_ms"] = busiest * 1e3 / iterations;
}

int side(const benchmark::State& state) {
    return static_cast<int>(state.range(0));
}
void useThreads(const benchmark::State& state) {
    gpu::KernelPool::shared().setThreadCount(static_cast<int>(state.range(1)));
}

// One filter stage: the frame pushed through it and its output texture taken, as the next
// stage would take it (no read-back copy). The loop runs on the processing queue, where a
// render runs its stages one after another: the trip onto the queue is paid once a render (the
// chain below pays it), and on an idle machine its two thread wake-ups cost as much as a
// stage at 640².
template <class Filter>
void stage(benchmark::State& state, const std::shared_ptr<Filter>& filter) {
    useThreads(state);
    auto source = std::make_shared<Source>(photo(side(state)));
    source->addTarget(filter);
    GPUImageContext::runSynchronouslyOnVideoProcessingQueue([&] {
        measure(state, double(side(state)) * side(state), [&] {
            source->push();
            auto out = filter->framebufferForOutput();
            benchmark::DoNotOptimize(out->data());
        });
    });
}

constexpr auto kSizes = {640L, 2048L};
constexpr auto kThreads = {1L, 2L};

#define ROW(name)                         \
    BENCHMARK(name)                       \
        ->ArgsProduct({kSizes, kThreads}) \
        ->ArgNames({"side", "threads"})   \
        ->Unit(benchmark::kMillisecond)   \
        ->UseRealTime()

// For scale: the bytes of one picture copied, in bands over the kernel threads as a stage
// shares out its rows; what two threads gain here bounds what a stage bound by memory can.
void BM_Memcpy(benchmark::State& state) {
    useThreads(state);
    const std::size_t stride = std::size_t(side(state)) * 4;
    const std::size_t bytes = stride * std::size_t(side(state));
    std::vector<std::uint8_t> a(bytes, 1), b(bytes, 2);
    measure(state, double(side(state)) * side(state), [&] {
        gpu::KernelPool::shared().parallelRows(side(state), side(state), [&](int y0, int y1) {
            const std::size_t offset = stride * std::size_t(y0);
            std::memcpy(b.data() + offset, a.data() + offset, stride * std::size_t(y1 - y0));
        });
        benchmark::DoNotOptimize(b.data());
        benchmark::ClobberMemory();
    });
}
ROW(BM_Memcpy);

#ifdef LIRVANE_HAVE_OPENCV
// Contrast from a picture to a fresh image, as the editor asks for a result: the trip onto the
// processing queue, the stage and the read-back, against OpenCV's convertTo into a fresh matrix
// on the same pixels, one thread each, taking turns in one loop so that a busy machine slows
// both alike. ratio is ours ÷ OpenCV.
void BM_ContrastReadBackAgainstOpenCV(benchmark::State& state) {
    gpu::KernelPool::shared().setThreadCount(1);
    cv::setNumThreads(1);
    const int n = side(state);
    const auto image = photo(n);
    auto source = std::make_shared<Source>(image);
    auto contrast = std::make_shared<GPUImageContrastFilter>();
    contrast->setContrast(1.3f);
    source->addTarget(contrast);
    const cv::Mat pixels(n, n, CV_8UC4, const_cast<std::uint8_t*>(image.data()));
    auto millisecondsOf = [](auto&& work) {
        const auto start = std::chrono::steady_clock::now();
        work();
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count();
    };
    double ours = 0, theirs = 0;
    for (auto _ : state) {
        ours += millisecondsOf([&] {
            source->push();
            auto out = contrast->imageFromCurrentFramebuffer();
            benchmark::DoNotOptimize(out.data());
        });
        theirs += millisecondsOf([&] {
            cv::Mat out;
            pixels.convertTo(out, -1, 1.3, 255 * 0.5 * (1 - 1.3));
            benchmark::DoNotOptimize(out.data);
        });
    }
    const double count = double(state.iterations());
    state.counters["ours_ms"] = ours / count;
    state.counters["opencv_ms"] = theirs / count;
    state.counters["ratio"] = theirs > 0 ? ours / theirs : 0;
}
BENCHMARK(BM_ContrastReadBackAgainstOpenCV)
    ->Arg(640)
    ->Arg(2048)
    ->ArgName("side")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
#endif

// Table kinds: each channel's output depends on that channel alone.
void BM_TableBrightness(benchmark::State& state) {
    auto f = std::make_shared<GPUImageBrightnessFilter>();
    f->setBrightness(0.1f);
    stage(state, f);
}
ROW(BM_TableBrightness);

void BM_TableContrast(benchmark::State& state) {
    auto f = std::make_shared<GPUImageContrastFilter>();
    f->setContrast(1.3f);
    stage(state, f);
}
ROW(BM_TableContrast);

void BM_TableLevels(benchmark::State& state) {
    auto f = std::make_shared<GPUImageLevelsFilter>();
    f->setMin(0.1f, 1.2f, 0.9f);
    stage(state, f);
}
ROW(BM_TableLevels);

void BM_TableToneCurve(benchmark::State& state) {
    auto f = std::make_shared<GPUImageToneCurveFilter>();
    f->setRgbCompositeControlPoints({{0, 0}, {0.3, 0.4}, {1, 1}});
    stage(state, f);
}
ROW(BM_TableToneCurve);

void BM_TableRGB(benchmark::State& state) {
    auto f = std::make_shared<GPUImageRGBFilter>();
    f->setRed(1.1f);
    f->setBlue(0.9f);
    stage(state, f);
}
ROW(BM_TableRGB);

// The table lookup alone on one thread, for each shape of tables and each kernel width up to the
// processor's (0 baseline, 1 AVX2, 2 AVX-512): a run of table stages costs one such pass.
void BM_TableLookup(benchmark::State& state) {
    gpu::KernelPool::shared().setThreadCount(1);
    const auto width = static_cast<gpu::kernel::KernelWidth>(state.range(2));
    gpu::kernel::setKernelWidthLimit(width);
    const auto image = photo(side(state));
    gpu::Texture in(side(state), side(state)), out(side(state), side(state));
    std::memcpy(in.data(), image.data(), in.byteCount());
    gpu::kernel::ChannelTables tables;
    for (std::size_t c = 0; c < 4; ++c) {
        for (std::size_t i = 0; i < 256; ++i) {
            // Shape 0: one table for the colours; 1: a table each; 2: alpha moves as well.
            const std::size_t k = state.range(1) == 0 || c == 3 ? 0 : c;
            tables[c][i] = std::uint8_t(i * (k + 3) / 4 + (i >> 4));
        }
    }
    if (state.range(1) < 2) {
        for (std::size_t i = 0; i < 256; ++i)
            tables[3][i] = std::uint8_t(i);
    }
    measure(state, double(side(state)) * side(state), [&] {
        gpu::kernel::applyTables(in, out, tables);
        benchmark::DoNotOptimize(out.data());
    });
    gpu::kernel::setKernelWidthLimit(gpu::kernel::KernelWidth::Avx512);
}
BENCHMARK(BM_TableLookup)
    ->ArgsProduct({kSizes, {0, 1, 2}, {0, 1, 2}})
    ->ArgNames({"side", "shape", "width"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The general 2-D convolution on a 3 × 3 binomial kernel.
void BM_Convolve2D3x3(benchmark::State& state) {
    useThreads(state);
    const auto image = photo(side(state));
    gpu::Texture in(side(state), side(state)), out(side(state), side(state));
    std::memcpy(in.data(), image.data(), in.byteCount());
    std::vector<gpu::kernel::Tap2> taps;
    const float w[3] = {0.25f, 0.5f, 0.25f};
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx)
            taps.push_back({float(dx), float(dy), w[dx + 1] * w[dy + 1]});
    }
    measure(state, double(side(state)) * side(state), [&] {
        gpu::kernel::convolve2D(in, out, taps.data(), int(taps.size()));
        benchmark::DoNotOptimize(out.data());
    });
}
ROW(BM_Convolve2D3x3);

// Motion blur at an angle: nine bilinear taps, which fold into more whole-texel ones.
void BM_MotionBlur(benchmark::State& state) {
    auto f = std::make_shared<GPUImageMotionBlurFilter>();
    f->setBlurSize(1.0f);
    f->setBlurAngle(20.0f);
    stage(state, f);
}
ROW(BM_MotionBlur);

// The nine-tap separable Gaussian with the engine's weights.
void BM_GaussianBlur9Tap(benchmark::State& state) {
    stage(state, std::make_shared<GPUImageGaussianBlurFilter>());
}
ROW(BM_GaussianBlur9Tap);

// A float colour kind, for the speed of the kernels that work in floats.
void BM_FloatSaturation(benchmark::State& state) {
    auto f = std::make_shared<GPUImageSaturationFilter>();
    f->setSaturation(1.2f);
    stage(state, f);
}
ROW(BM_FloatSaturation);

// The editor's circular blur: the Gaussian and the mix of sharp and blurred by the distance
// from the circle.
void BM_SelectiveBlur(benchmark::State& state) {
    auto f = std::make_shared<GPUImageGaussianSelectiveBlurFilter>();
    f->setExcludeCircleRadius(0.3f);
    f->setBlurSize(2.0f);
    stage(state, f);
}
ROW(BM_SelectiveBlur);

// The picture upload: an image made into the pipeline's texture (premultiplied).
void upload(benchmark::State& state, bool opaque) {
    useThreads(state);
    const auto image = photo(side(state), opaque);
    measure(state, double(side(state)) * side(state), [&] {
        GPUImagePicture picture(image);
        benchmark::DoNotOptimize(&picture);
    });
}
void BM_PictureUploadOpaque(benchmark::State& state) {
    upload(state, true);
}
ROW(BM_PictureUploadOpaque);
void BM_PictureUploadTranslucent(benchmark::State& state) {
    upload(state, false);
}
ROW(BM_PictureUploadTranslucent);

// graphics::Image down-scaled at high quality to 5/16 of its side (2048² → 640², 640² → 200²).
void BM_ImageDownscaleHigh(benchmark::State& state) {
    useThreads(state);
    const auto image = photo(side(state));
    const int target = side(state) * 5 / 16;
    measure(state, double(target) * target, [&] {
        auto small = image.resized(target, target, graphics::InterpolationQuality::High);
        benchmark::DoNotOptimize(small.data());
    });
}
ROW(BM_ImageDownscaleHigh);

// Ten colour stages and a blur, from the picture to the read-back, as a render does it.
void BM_ChainOf10ColourStagesAndBlur(benchmark::State& state) {
    useThreads(state);
    auto picture = std::make_shared<GPUImagePicture>(photo(side(state)));
    std::shared_ptr<GPUImageOutput> last = picture;
    auto link = [&](std::shared_ptr<GPUImageFilter> f) {
        last->addTarget(f);
        last = f;
    };
    for (int i = 0; i < 2; ++i) {
        auto b = std::make_shared<GPUImageBrightnessFilter>();
        b->setBrightness(0.02f);
        link(b);
        auto c = std::make_shared<GPUImageContrastFilter>();
        c->setContrast(1.1f);
        link(c);
        auto s = std::make_shared<GPUImageSaturationFilter>();
        s->setSaturation(1.2f);
        link(s);
        auto rgb = std::make_shared<GPUImageRGBFilter>();
        rgb->setBlue(0.95f);
        link(rgb);
    }
    auto levels = std::make_shared<GPUImageLevelsFilter>();
    levels->setMin(22 / 255.f, 2.37f, 209 / 255.f);
    link(levels);
    auto curve = std::make_shared<GPUImageToneCurveFilter>();
    curve->setRgbCompositeControlPoints({{0, 0}, {0.3, 0.4}, {1, 1}});
    link(curve);
    auto blur = std::make_shared<GPUImageGaussianBlurFilter>();
    blur->setBlurSize(2.0f);
    link(blur);
    measure(state, double(side(state)) * side(state), [&] {
        picture->processImage();
        auto image = last->imageFromCurrentFramebuffer();
        benchmark::DoNotOptimize(image.data());
    });
}
ROW(BM_ChainOf10ColourStagesAndBlur);

}  // namespace

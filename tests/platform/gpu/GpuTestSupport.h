#pragma once

// Helpers for pipeline tests: a source that delivers raw RGBA bytes as they are (a picture
// would premultiply them), and one-call renders through a filter.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gpu/GPUImageContext.h"
#include "platform/gpu/GPUImageOutput.h"
#include "platform/gpu/Kernel.h"
#include "platform/gpu/KernelPool.h"
#include "platform/gpu/KernelWidth.h"
#include "platform/gpu/Texture.h"
#include "platform/graphics/Image.h"

namespace gputest {

struct RGBA {
    double r, g, b, a;
};

inline std::uint8_t toByte(double v) {
    v = std::round(v * 255.0);
    return static_cast<std::uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}

// A still source of exact bytes.
class RawSource : public GPUImageOutput {
  public:
    RawSource(int width, int height, std::span<const std::uint8_t> rgba) {
        auto t = std::make_shared<gpu::Texture>(width, height);
        std::memcpy(t->data(), rgba.data(), t->byteCount());
        outputFramebuffer_ = t;
    }
    static std::shared_ptr<RawSource> solid(int width, int height, RGBA c) {
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(width) * height * 4);
        for (std::size_t i = 0; i < bytes.size(); i += 4) {
            bytes[i] = toByte(c.r);
            bytes[i + 1] = toByte(c.g);
            bytes[i + 2] = toByte(c.b);
            bytes[i + 3] = toByte(c.a);
        }
        return std::make_shared<RawSource>(width, height, bytes);
    }
    void push() {
        GPUImageContext::runSynchronouslyOnVideoProcessingQueue(
            [&] { notifyTargets(outputFramebuffer_, kGPUImageIndefiniteTime); });
    }
};

inline RGBA pixelOf(const graphics::Image& image, int x = 0, int y = 0) {
    const std::uint8_t* p = image.pixel(x, y);
    return {p[0] / 255.0, p[1] / 255.0, p[2] / 255.0, p[3] / 255.0};
}

// Renders one pixel value through a single-input filter.
template <class Filter>
RGBA renderOne(const std::shared_ptr<Filter>& filter, RGBA in) {
    auto source = RawSource::solid(2, 2, in);
    source->addTarget(filter);
    source->push();
    return pixelOf(filter->imageFromCurrentFramebuffer());
}

// Renders one pixel pair through a two-input filter (base on input 0, overlay on input 1).
template <class Filter>
RGBA renderTwo(const std::shared_ptr<Filter>& filter, RGBA base, RGBA overlay) {
    auto b = RawSource::solid(2, 2, base);
    auto o = RawSource::solid(2, 2, overlay);
    b->addTarget(filter);
    o->addTarget(filter, 1);
    b->push();
    o->push();
    return pixelOf(filter->imageFromCurrentFramebuffer());
}

inline void expectNear(RGBA actual, RGBA expected, double tolerance, const char* what = "") {
    EXPECT_NEAR(actual.r, expected.r, tolerance) << what << " (red)";
    EXPECT_NEAR(actual.g, expected.g, tolerance) << what << " (green)";
    EXPECT_NEAR(actual.b, expected.b, tolerance) << what << " (blue)";
    EXPECT_NEAR(actual.a, expected.a, tolerance) << what << " (alpha)";
}

// One output level plus rounding of the inputs to bytes.
inline constexpr double kTolerance = 1.5 / 255.0;

// A deterministic test pattern.
inline graphics::Image pattern(int width, int height) {
    graphics::Image image(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = image.pixel(x, y);
            p[0] = static_cast<std::uint8_t>((x * 7 + y * 3) & 255);
            p[1] = static_cast<std::uint8_t>((x * x + y * 11) & 255);
            p[2] = static_cast<std::uint8_t>((255 - x * 5 + y * y) & 255);
            p[3] = 255;
        }
    }
    return image;
}

// The same render on one kernel thread, on two, and on two at each narrower kernel build;
// every result should hold the same bytes. On two threads even the small pictures of tests are
// shared out.
inline std::vector<graphics::Image> onEveryPath(const std::function<graphics::Image()>& render) {
    using gpu::kernel::KernelWidth;
    auto& pool = gpu::KernelPool::shared();
    const int saved = pool.threadCount();
    std::vector<graphics::Image> results;
    pool.setThreadCount(1);
    results.push_back(render());
    pool.setThreadCount(2);
    pool.setMinParallelCost(0);
    results.push_back(render());
    for (auto width : {KernelWidth::Avx2, KernelWidth::Baseline}) {
        gpu::kernel::setKernelWidthLimit(width);
        results.push_back(render());
    }
    gpu::kernel::setKernelWidthLimit(KernelWidth::Avx512);
    pool.setMinParallelCost(-1);
    pool.setThreadCount(saved);
    return results;
}

// Whether every image of `results` equals the first.
inline bool allSame(const std::vector<graphics::Image>& results) {
    for (const auto& r : results) {
        if (!(r == results.front()))
            return false;
    }
    return true;
}

}  // namespace gputest

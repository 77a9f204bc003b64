#pragma once

// What the pipeline benchmarks share: a photo-like test picture, a still source that pushes
// its frame again and again, and the CPU time of the whole process.

#include <cstdint>
#include <cstring>
#include <ctime>
#include <memory>

#include "platform/gpu/GPUImageContext.h"
#include "platform/gpu/GPUImageOutput.h"
#include "platform/gpu/Texture.h"
#include "platform/graphics/Image.h"

namespace pipelinebench {

// Opaque, or with an alpha that varies across the picture.
inline graphics::Image photo(int side, bool opaque = true) {
    graphics::Image image(side, side);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            std::uint8_t* p = image.pixel(x, y);
            p[0] = static_cast<std::uint8_t>(x * 7 + y * 3);
            p[1] = static_cast<std::uint8_t>(x * x + y * 11);
            p[2] = static_cast<std::uint8_t>(255 - x * 5 + y * y);
            p[3] = opaque ? 255 : static_cast<std::uint8_t>(x + 2 * y);
        }
    }
    return image;
}

// A still source of exact bytes whose frame can be pushed again and again.
class Source : public GPUImageOutput {
  public:
    explicit Source(const graphics::Image& image) {
        auto t = std::make_shared<gpu::Texture>(image.width(), image.height());
        std::memcpy(t->data(), image.data(), t->byteCount());
        outputFramebuffer_ = t;
    }
    void push() {
        GPUImageContext::runSynchronouslyOnVideoProcessingQueue(
            [&] { notifyTargets(outputFramebuffer_, kGPUImageIndefiniteTime); });
    }
};

// CPU seconds of the whole process (the processing queue and the kernel threads included):
// on a busy machine this still tells the work a render takes, where wall time does not.
inline double processSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

}  // namespace pipelinebench

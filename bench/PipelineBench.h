#pragma once

// What the pipeline benchmarks share: a photo-like test picture, a still source that pushes
// its frame again and again, and the CPU time of the whole process.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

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

// The CPU seconds each thread of the process has run so far, by thread id. On a busy machine
// the busiest thread of a kernel's run tells what its wall time would be on an idle one.
inline std::map<long, double> threadSeconds() {
    std::map<long, double> seconds;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
        const long tid = std::stol(entry.path().filename().string());
        // The CPU clock of thread tid, as pthread_getcpuclockid makes it.
        const auto clock = static_cast<clockid_t>((~static_cast<unsigned long>(tid) << 3) | 6);
        timespec t{};
        if (clock_gettime(clock, &t) == 0)
            seconds[tid] = double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
    }
    return seconds;
}

// The most CPU time any one thread spent between two readings of threadSeconds.
inline double busiestThread(const std::map<long, double>& before,
                            const std::map<long, double>& after) {
    double most = 0;
    for (const auto& [tid, s] : after) {
        const auto was = before.find(tid);
        most = std::max(most, s - (was == before.end() ? 0.0 : was->second));
    }
    return most;
}

}  // namespace pipelinebench

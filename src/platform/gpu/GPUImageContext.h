#pragma once

#include <functional>
#include <utility>

namespace foundation {
class SerialQueue;
}

// The one serial processing queue on which all pipeline work runs. Work submitted from the
// queue itself runs at once (a group built while rendering may read back a sub-chain).
class GPUImageContext {
  public:
    static foundation::SerialQueue& sharedContextQueue();
    static bool isProcessingQueueCurrent();
    static void runSynchronouslyOnVideoProcessingQueue(const std::function<void()>& block);
    static void runAsynchronouslyOnVideoProcessingQueue(std::function<void()> block);
    // Waits until everything queued so far has run (tests, shutdown).
    static void waitForProcessingQueue();
};

// The free-function forms the filter kinds use.
inline void runSynchronouslyOnVideoProcessingQueue(const std::function<void()>& block) {
    GPUImageContext::runSynchronouslyOnVideoProcessingQueue(block);
}
inline void runAsynchronouslyOnVideoProcessingQueue(std::function<void()> block) {
    GPUImageContext::runAsynchronouslyOnVideoProcessingQueue(std::move(block));
}

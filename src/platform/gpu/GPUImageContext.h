#pragma once

#include <functional>
#include <utility>

namespace foundation {
class SerialQueue;
}

// The one serial processing queue on which all pipeline work runs. Work submitted from the
// queue itself runs at once (a group built while rendering may read back a sub-chain).
//
// Work done ahead of need (what a photo's looks build from it when it arrives) runs on a
// second queue, the background queue, so that no render waits behind it: while a thread holds
// a BackgroundWork, the pipeline work it asks for goes there instead, and its kernels run on
// one thread, leaving the kernel pool to the renders; each task and kernel first gives way to
// the renders in flight (KernelPool::setCallingThreadOnly). Nothing orders the two queues' work
// against each other, so such a thread touches only pipeline objects of its own, and what it
// hands on (textures in a cache) it hands on made.
class GPUImageContext {
  public:
    static foundation::SerialQueue& sharedContextQueue();
    static bool isProcessingQueueCurrent();
    static void runSynchronouslyOnVideoProcessingQueue(const std::function<void()>& block);
    static void runAsynchronouslyOnVideoProcessingQueue(std::function<void()> block);
    // Waits until everything queued so far has run, on both queues (tests, shutdown).
    static void waitForProcessingQueue();

    static foundation::SerialQueue& backgroundQueue();
    // Whether this thread's pipeline work goes to the background queue.
    static bool isInBackground();

    class BackgroundWork {
      public:
        BackgroundWork();
        ~BackgroundWork();
        BackgroundWork(const BackgroundWork&) = delete;
        BackgroundWork& operator=(const BackgroundWork&) = delete;

      private:
        bool was_;
        bool kernelsWere_;
    };
};

// The free-function forms the filter kinds use.
inline void runSynchronouslyOnVideoProcessingQueue(const std::function<void()>& block) {
    GPUImageContext::runSynchronouslyOnVideoProcessingQueue(block);
}
inline void runAsynchronouslyOnVideoProcessingQueue(std::function<void()> block) {
    GPUImageContext::runAsynchronouslyOnVideoProcessingQueue(std::move(block));
}

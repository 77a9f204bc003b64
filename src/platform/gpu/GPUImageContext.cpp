/*
 * Routes pipeline work to one of two serial queues by a thread-local flag: the processing queue by
 * default, the background queue while the calling thread holds a BackgroundWork. The flag belongs
 * to a thread, so each task sent to the background queue takes a BackgroundWork of its own, and
 * work it submits in turn stays there.
 */
#include "platform/gpu/GPUImageContext.h"

#include <utility>

#include "platform/foundation/Dispatch.h"
#include "platform/gpu/KernelPool.h"

namespace {

// Set while a thread holds a BackgroundWork (the background queue's tasks hold one as they run).
thread_local bool tBackground = false;

}  // namespace

foundation::SerialQueue& GPUImageContext::sharedContextQueue() {
    // Never destroyed: pipeline objects may be released by other statics during exit.
    static auto* queue = new foundation::SerialQueue("gpu.processing");
    return *queue;
}

foundation::SerialQueue& GPUImageContext::backgroundQueue() {
    // Never destroyed, as the processing queue.
    static auto* queue = new foundation::SerialQueue("gpu.background");
    return *queue;
}

bool GPUImageContext::isProcessingQueueCurrent() {
    return sharedContextQueue().isCurrent();
}

bool GPUImageContext::isInBackground() {
    return tBackground;
}

void GPUImageContext::runSynchronouslyOnVideoProcessingQueue(const std::function<void()>& block) {
    if (!tBackground) {
        sharedContextQueue().sync(block);
        return;
    }
    backgroundQueue().sync([&block] {
        BackgroundWork task;
        gpu::KernelPool::giveWayToRenders();
        block();
    });
}

void GPUImageContext::runAsynchronouslyOnVideoProcessingQueue(std::function<void()> block) {
    auto& queue = tBackground ? backgroundQueue() : sharedContextQueue();
    // On the chosen queue already, the block runs before this call returns, ahead of tasks still
    // waiting.
    if (queue.isCurrent()) {
        block();
    } else if (tBackground) {
        queue.async([block = std::move(block)] {
            BackgroundWork task;
            gpu::KernelPool::giveWayToRenders();
            block();
        });
    } else {
        queue.async(std::move(block));
    }
}

void GPUImageContext::waitForProcessingQueue() {
    for (auto* queue : {&sharedContextQueue(), &backgroundQueue()}) {
        // Draining a queue from one of its own tasks would wait for that very task.
        if (!queue->isCurrent())
            queue->drain();
    }
}

// Keeps the previous settings, so that an inner holder leaves the outer one's in force. It must
// end on the thread that made it.
GPUImageContext::BackgroundWork::BackgroundWork()
    : was_(std::exchange(tBackground, true)),
      kernelsWere_(gpu::KernelPool::setCallingThreadOnly(true)) {}

GPUImageContext::BackgroundWork::~BackgroundWork() {
    gpu::KernelPool::setCallingThreadOnly(kernelsWere_);
    tBackground = was_;
}

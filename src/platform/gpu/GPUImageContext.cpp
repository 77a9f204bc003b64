#include "platform/gpu/GPUImageContext.h"

#include "platform/foundation/Dispatch.h"

foundation::SerialQueue& GPUImageContext::sharedContextQueue() {
    // Never destroyed: pipeline objects may be released by other statics during exit.
    static auto* queue = new foundation::SerialQueue("gpu.processing");
    return *queue;
}

bool GPUImageContext::isProcessingQueueCurrent() {
    return sharedContextQueue().isCurrent();
}

void GPUImageContext::runSynchronouslyOnVideoProcessingQueue(const std::function<void()>& block) {
    sharedContextQueue().sync(block);
}

void GPUImageContext::runAsynchronouslyOnVideoProcessingQueue(std::function<void()> block) {
    auto& queue = sharedContextQueue();
    if (queue.isCurrent()) {
        block();
    } else {
        queue.async(std::move(block));
    }
}

void GPUImageContext::waitForProcessingQueue() {
    auto& queue = sharedContextQueue();
    if (!queue.isCurrent())
        queue.drain();
}

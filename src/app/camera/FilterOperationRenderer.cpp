#include "app/camera/FilterOperationRenderer.h"

#include <utility>

#include "app/filters/CustomGPUImageFilterGroup.h"
#include "app/filters/FiltersManager.h"
#include "app/filters/LirvaneFilter.h"
#include "app/filters/LirvaneFilterOperation.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/Shared.h"
#include "platform/gpu/KernelPool.h"

namespace {

// The operation of a job; the caller's groups are built here, on the main thread, and the
// filter's look on the worker from the filter the job carries.
std::shared_ptr<LirvaneFilterOperation> operationOfJob(const EditRenderSession::Job& job) {
    // A render is in flight from the moment it is asked for: building its groups (a frame's
    // picture read and uploaded) is its work too, which work in the background gives way to.
    const gpu::KernelPool::Foreground asked;
    auto& manager = FiltersManager::sharedManager();
    LirvaneFilterOperation::Group sliderGroup;
    LirvaneFilterOperation::Group rgbGroup;
    if (job.color) {
        const auto& params = *job.color;
        sliderGroup = manager.sliderColorFilterGroupWithBrightness(
            params.brightness(), params.saturation(), params.contrast(), params.bihada());
        rgbGroup = manager.sliderColorFilterGroupWithBrightnessWithRed(params.red(), params.green(),
                                                                       params.blue());
    }
    LirvaneFilterOperation::Group blurGroup;
    LirvaneFilterOperation::Group frameGroup;
    if (job.blur) {
        const auto& blur = *job.blur;
        blurGroup = manager.blurFilterGroupWithBlurType(blur.type, blur.radius, blur.point,
                                                        blur.size * job.blurSizeScale, blur.angle,
                                                        blur.width);
    }
    if (!job.preview)
        frameGroup = manager.frameMixFilterWithName(job.frame);
    auto operation = std::make_shared<LirvaneFilterOperation>(
        job.source, ui::IndexPath{}, blurGroup, sliderGroup, rgbGroup, frameGroup, job.rotation);
    operation->setResolvedFilter(
        {job.choice.filter, job.choice.key.variant, foundation::Shared<FiltersManager>::pointer()});
    return operation;
}

}  // namespace

FilterOperationRenderer::FilterOperationRenderer()
    : queue_(std::make_unique<foundation::OperationQueue>("edit renders")) {
    queue_->setMaxConcurrentOperationCount(1);
}

FilterOperationRenderer::~FilterOperationRenderer() {
    queue_->cancelAllOperations();
}

void FilterOperationRenderer::enqueue(EditRenderSession::Job job, Done done) {
    auto operation = operationOfJob(job);
    operation->setQueuePriority(job.preview ? foundation::QueuePriority::VeryHigh
                                            : foundation::QueuePriority::High);
    operation->setCompleteHandler(std::move(done));
    queue_->addOperation(operation);
}

void FilterOperationRenderer::cancelAll() {
    queue_->cancelAllOperations();
}

void FilterOperationRenderer::renderNow(EditRenderSession::Job job, Done done) {
    auto operation = operationOfJob(job);
    operation->setQueuePriority(foundation::QueuePriority::VeryHigh);
    operation->setCompleteHandler(std::move(done));
    operation->start();
}

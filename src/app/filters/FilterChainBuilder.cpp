/*
 * Builds a line of image steps by remembering only its two ends. Each accepted step is registered
 * with the group, linked to the step before it and then becomes the new end. finish() hands the
 * two ends to the group, so it has to run after the last step is added.
 */
#include "app/filters/FilterChainBuilder.h"

#include "platform/gpu/GPUImageFilter.h"
#include "platform/gpu/GPUImagePicture.h"

FilterChainBuilder::FilterChainBuilder()
    : FilterChainBuilder(std::make_shared<CustomGPUImageFilterGroup>()) {}

FilterChainBuilder::FilterChainBuilder(std::shared_ptr<CustomGPUImageFilterGroup> group)
    : group_(std::move(group)) {}

void FilterChainBuilder::append(std::shared_ptr<GPUImageOutput> output,
                                std::shared_ptr<GPUImageInput> input) {
    if (!output || !input)
        return;
    group_->addFilter(output);
    // Input 0: an overlay picture always sits at input 1.
    if (lastOutput_)
        lastOutput_->addTarget(input, 0);
    else
        firstInput_ = input;
    lastOutput_ = std::move(output);
    ++count_;
}

void FilterChainBuilder::appendBlend(const std::shared_ptr<GPUImageFilter>& blend,
                                     std::shared_ptr<GPUImagePicture> picture) {
    if (!blend)
        return;
    // A null picture attaches nothing, yet the blend still joins the line.
    attachPicture(*group_, std::move(picture), blend, 1);
    append(blend);
}

std::shared_ptr<CustomGPUImageFilterGroup> FilterChainBuilder::finish() {
    // append sets both ends with the first accepted step, so a last output proves that firstInput_
    // is set too.
    if (!lastOutput_)
        return nullptr;
    group_->setInitialFilters({firstInput_});
    group_->setTerminalFilter(lastOutput_);
    return group_;
}

void FilterChainBuilder::attachPicture(CustomGPUImageFilterGroup& group,
                                       std::shared_ptr<GPUImagePicture> picture,
                                       const std::shared_ptr<GPUImageInput>& target, int location) {
    if (!picture)
        return;
    picture->processImage();
    picture->addTarget(target, location);
    group.addPicture(std::move(picture));
}

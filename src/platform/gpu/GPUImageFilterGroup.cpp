/*
 * Forwards the two sides of a stage: input calls go to each initial filter, output calls to the
 * terminal filter. The group draws nothing and holds no frame of its own. It does not connect its
 * filters either; whoever builds it links them with addTarget. Set the terminal filter before
 * adding targets, because without one those calls do nothing.
 */
#include "platform/gpu/GPUImageFilterGroup.h"

#include "platform/gpu/GPUImageContext.h"

GPUImageFilterGroup::GPUImageFilterGroup() = default;
GPUImageFilterGroup::~GPUImageFilterGroup() = default;

void GPUImageFilterGroup::addFilter(const std::shared_ptr<GPUImageOutput>& newFilter) {
    if (!newFilter)
        return;
    // Capturing by reference is sound because the call waits for the block to finish.
    GPUImageContext::runSynchronouslyOnVideoProcessingQueue([&] { filters_.push_back(newFilter); });
}

// Copies the pointer on the queue, so the caller shares ownership of the filter; an index past the
// end gives null.
std::shared_ptr<GPUImageOutput> GPUImageFilterGroup::filterAtIndex(std::size_t filterIndex) const {
    std::shared_ptr<GPUImageOutput> result;
    GPUImageContext::runSynchronouslyOnVideoProcessingQueue([&] {
        if (filterIndex < filters_.size())
            result = filters_[filterIndex];
    });
    return result;
}

std::size_t GPUImageFilterGroup::filterCount() const {
    std::size_t count = 0;
    GPUImageContext::runSynchronouslyOnVideoProcessingQueue([&] { count = filters_.size(); });
    return count;
}

void GPUImageFilterGroup::setInitialFilters(
    std::vector<std::shared_ptr<GPUImageInput>> initialFilters) {
    GPUImageContext::runSynchronouslyOnVideoProcessingQueue(
        [&] { initialFilters_ = std::move(initialFilters); });
}

// Targets added earlier stay with the previous terminal filter; they are not carried over.
void GPUImageFilterGroup::setTerminalFilter(std::shared_ptr<GPUImageOutput> terminalFilter) {
    GPUImageContext::runSynchronouslyOnVideoProcessingQueue(
        [&] { terminalFilter_ = std::move(terminalFilter); });
}

void GPUImageFilterGroup::addTarget(const std::shared_ptr<GPUImageInput>& newTarget,
                                    int atTextureLocation) {
    if (terminalFilter_)
        terminalFilter_->addTarget(newTarget, atTextureLocation);
}

void GPUImageFilterGroup::removeTarget(const std::shared_ptr<GPUImageInput>& targetToRemove) {
    if (terminalFilter_)
        terminalFilter_->removeTarget(targetToRemove);
}

void GPUImageFilterGroup::removeAllTargets() {
    if (terminalFilter_)
        terminalFilter_->removeAllTargets();
}

std::vector<std::shared_ptr<GPUImageInput>> GPUImageFilterGroup::targets() {
    if (!terminalFilter_)
        return {};
    return terminalFilter_->targets();
}

void GPUImageFilterGroup::useNextFrameForImageCapture() {
    if (terminalFilter_)
        terminalFilter_->useNextFrameForImageCapture();
}

std::shared_ptr<gpu::Texture> GPUImageFilterGroup::framebufferForOutput() {
    return terminalFilter_ ? terminalFilter_->framebufferForOutput() : nullptr;
}

std::shared_ptr<gpu::Texture> GPUImageFilterGroup::lastOutputTexture() {
    return terminalFilter_ ? terminalFilter_->lastOutputTexture() : nullptr;
}

void GPUImageFilterGroup::newFrameReadyAtTime(double frameTime, int atIndex) {
    // Works on a copy, so that the loop and its filters stay valid if the list is replaced while a
    // frame is being handled.
    auto initial = initialFilters_;
    // Filters get the frame in list order, so a filter that feeds a later one can be listed ahead
    // of it.
    for (const auto& f : initial)
        f->newFrameReadyAtTime(frameTime, atIndex);
}

void GPUImageFilterGroup::setInputFramebuffer(std::shared_ptr<gpu::Texture> newInputFramebuffer,
                                              int atIndex) {
    // The initial filters all share the one texture; it is passed on as a copied pointer, not
    // moved, since the loop needs it again.
    for (const auto& f : initialFilters_)
        f->setInputFramebuffer(newInputFramebuffer, atIndex);
}

// Offers input 0 whatever the initial filters have claimed; other inputs must be named explicitly
// when connecting.
int GPUImageFilterGroup::nextAvailableTextureIndex() {
    return 0;
}

void GPUImageFilterGroup::setInputSize(gpu::Size newSize, int atIndex) {
    for (const auto& f : initialFilters_)
        f->setInputSize(newSize, atIndex);
}

void GPUImageFilterGroup::setInputRotation(GPUImageRotationMode newInputRotation, int atIndex) {
    for (const auto& f : initialFilters_)
        f->setInputRotation(newInputRotation, atIndex);
}

/*
 * Presents a set of connected filters as a single stage that is both an input and an output. The
 * setters, addFilter, filterAtIndex and filterCount go through the pipeline queue and wait for it,
 * while the forwarding calls and the two inline getters read the members directly on the calling
 * thread.
 */
#pragma once

#include <memory>
#include <vector>

#include "platform/gpu/GPUImageInput.h"
#include "platform/gpu/GPUImageOutput.h"

// Several stages acting as one: frames entering the group go to each initial filter (at the
// same input index), targets of the group are targets of its terminal filter. Groups nest.
class GPUImageFilterGroup : public GPUImageOutput, public GPUImageInput {
  public:
    GPUImageFilterGroup();
    ~GPUImageFilterGroup() override;

    void addFilter(const std::shared_ptr<GPUImageOutput>& newFilter);
    std::shared_ptr<GPUImageOutput> filterAtIndex(std::size_t filterIndex) const;
    std::size_t filterCount() const;

    // A reference to the member itself: its contents change when setInitialFilters runs, so copy
    // it to keep it.
    const std::vector<std::shared_ptr<GPUImageInput>>& initialFilters() const {
        return initialFilters_;
    }
    void setInitialFilters(std::vector<std::shared_ptr<GPUImageInput>> initialFilters);
    const std::shared_ptr<GPUImageOutput>& terminalFilter() const { return terminalFilter_; }
    void setTerminalFilter(std::shared_ptr<GPUImageOutput> terminalFilter);

    using GPUImageOutput::addTarget;
    // Declaring this override hides the base class's other addTarget forms, which is why the
    // using-declaration is there.
    void addTarget(const std::shared_ptr<GPUImageInput>& newTarget, int atTextureLocation) override;
    void removeTarget(const std::shared_ptr<GPUImageInput>& targetToRemove) override;
    void removeAllTargets() override;
    std::vector<std::shared_ptr<GPUImageInput>> targets() override;
    void useNextFrameForImageCapture() override;
    std::shared_ptr<gpu::Texture> framebufferForOutput() override;
    std::shared_ptr<gpu::Texture> lastOutputTexture() override;

    void newFrameReadyAtTime(double frameTime, int atIndex) override;
    void setInputFramebuffer(std::shared_ptr<gpu::Texture> newInputFramebuffer,
                             int atIndex) override;
    int nextAvailableTextureIndex() override;
    void setInputSize(gpu::Size newSize, int atIndex) override;
    void setInputRotation(GPUImageRotationMode newInputRotation, int atIndex) override;

  private:
    // Keeps the filters alive and gives them their indices; frames are not routed by this list.
    std::vector<std::shared_ptr<GPUImageOutput>> filters_;
    std::vector<std::shared_ptr<GPUImageInput>> initialFilters_;
    // While this is null the group has no targets and no output.
    std::shared_ptr<GPUImageOutput> terminalFilter_;
};

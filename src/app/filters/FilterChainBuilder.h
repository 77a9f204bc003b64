#pragma once

#include <cstddef>
#include <memory>

#include "app/filters/CustomGPUImageFilterGroup.h"

class GPUImageFilter;
class GPUImageInput;
class GPUImageOutput;
class GPUImagePicture;

// Lays the steps of a look out in a line inside a CustomGPUImageFilterGroup: every step is
// registered with the group and takes the previous step's output at its first input; a
// two-input step takes a picture source at its second input, which the group keeps.
class FilterChainBuilder {
  public:
    FilterChainBuilder();
    explicit FilterChainBuilder(std::shared_ptr<CustomGPUImageFilterGroup> group);

    // A filter, or a group acting as one step.
    template <class Step>
    void append(const std::shared_ptr<Step>& step) {
        append(std::shared_ptr<GPUImageOutput>(step), std::shared_ptr<GPUImageInput>(step));
    }
    void append(std::shared_ptr<GPUImageOutput> output, std::shared_ptr<GPUImageInput> input);
    // The blend with `picture` at its second input (rendered once now), linked after the
    // last step.
    void appendBlend(const std::shared_ptr<GPUImageFilter>& blend,
                     std::shared_ptr<GPUImagePicture> picture);

    std::size_t count() const { return count_; }
    const std::shared_ptr<CustomGPUImageFilterGroup>& group() const { return group_; }
    const std::shared_ptr<GPUImageOutput>& last() const { return lastOutput_; }

    // The first step becomes the only initial filter, the last the terminal filter. No
    // group when no step was added.
    std::shared_ptr<CustomGPUImageFilterGroup> finish();

    // Renders `picture` once, hands it to `group` to keep and attaches it to `target` at
    // input `location`.
    static void attachPicture(CustomGPUImageFilterGroup& group,
                              std::shared_ptr<GPUImagePicture> picture,
                              const std::shared_ptr<GPUImageInput>& target, int location = 1);

  private:
    std::shared_ptr<CustomGPUImageFilterGroup> group_;
    std::shared_ptr<GPUImageInput> firstInput_;
    std::shared_ptr<GPUImageOutput> lastOutput_;
    std::size_t count_ = 0;
};

#pragma once

#include <memory>

#include "platform/gpu/GPUImageFilterGroup.h"

class GPUImageGaussianBlurFilter;
class GPUImageTwoInputFilter;

// A linear tilt-shift whose sharp band runs through `excludeCenterPoint` at `blurAngle`
// degrees: sharp within `excludeBlurSize` of the centre line, fully blurred beyond twice
// that, linear in between. `aspectRatio` follows the input but takes no part.
class GPUImageTiltShiftRotationFilter : public GPUImageFilterGroup {
  public:
    GPUImageTiltShiftRotationFilter();
    ~GPUImageTiltShiftRotationFilter() override;

    float blurSize() const;
    void setBlurSize(float newValue);
    gpu::Point excludeCenterPoint() const { return excludeCenterPoint_; }
    void setExcludeCenterPoint(gpu::Point newValue);
    float excludeBlurSize() const { return excludeBlurSize_; }
    void setExcludeBlurSize(float newValue);
    float blurAngle() const { return blurAngle_; }
    void setBlurAngle(float newValue);
    float aspectRatio() const { return aspectRatio_; }
    void setAspectRatio(float newValue);
    bool hasOverriddenAspectRatio() const { return hasOverriddenAspectRatio_; }

    void setInputSize(gpu::Size newSize, int atIndex) override;

  private:
    std::shared_ptr<GPUImageGaussianBlurFilter> blurFilter_;
    std::shared_ptr<GPUImageTwoInputFilter> selectiveFocusFilter_;
    bool hasOverriddenAspectRatio_ = false;
    gpu::Point excludeCenterPoint_{0.5, 0.5};
    float excludeBlurSize_ = 0.09375f;
    float blurAngle_ = 0.0f;
    float aspectRatio_ = 1.0f;
    gpu::Size inputSize_;
};

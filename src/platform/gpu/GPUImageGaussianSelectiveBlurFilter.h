#pragma once

#include <memory>

#include "platform/gpu/GPUImageFilterGroup.h"

class GPUImageGaussianBlurFilter;
class GPUImageTwoInputFilter;

// Sharp inside a circle, blurred outside: mix(sharp, Gaussian-blurred copy,
// smoothstep(radius − excludeBlurSize, radius, d)), d the distance from the circle point to
// (x, y × aspectRatio + 0.5 − 0.5 × aspectRatio) in texture coordinates. The aspect ratio
// follows the input (height ÷ width) until it is set.
class GPUImageGaussianSelectiveBlurFilter : public GPUImageFilterGroup {
  public:
    GPUImageGaussianSelectiveBlurFilter();
    ~GPUImageGaussianSelectiveBlurFilter() override;

    float blurSize() const;
    void setBlurSize(float newValue);
    float excludeCircleRadius() const { return excludeCircleRadius_; }
    void setExcludeCircleRadius(float newValue);
    gpu::Point excludeCirclePoint() const { return excludeCirclePoint_; }
    void setExcludeCirclePoint(gpu::Point newValue);
    float excludeBlurSize() const { return excludeBlurSize_; }
    void setExcludeBlurSize(float newValue);
    float aspectRatio() const { return aspectRatio_; }
    void setAspectRatio(float newValue);

    void setInputSize(gpu::Size newSize, int atIndex) override;

  private:
    std::shared_ptr<GPUImageGaussianBlurFilter> blurFilter_;
    std::shared_ptr<GPUImageTwoInputFilter> selectiveFocusFilter_;
    float excludeCircleRadius_ = 60.0f / 320.0f;
    gpu::Point excludeCirclePoint_{0.5, 0.5};
    float excludeBlurSize_ = 30.0f / 320.0f;
    float aspectRatio_ = 1.0f;
    bool hasOverriddenAspectRatio_ = false;
};

#pragma once

#include <memory>

#include "platform/gpu/GPUImageFilterGroup.h"

class GPUImageGaussianBlurFilter;
class GPUImageTwoInputFilter;

// Sharp between two heights, blurred above and below: mix(sharp, Gaussian-blurred copy, t)
// with t = 1 − smoothstep(top − fallOff, top, y) + smoothstep(bottom, bottom + fallOff, y),
// y the vertical texture coordinate (0 at the top).
class GPUImageTiltShiftFilter : public GPUImageFilterGroup {
  public:
    GPUImageTiltShiftFilter();
    ~GPUImageTiltShiftFilter() override;

    float blurSize() const;
    void setBlurSize(float newValue);
    float topFocusLevel() const { return topFocusLevel_; }
    void setTopFocusLevel(float newValue);
    float bottomFocusLevel() const { return bottomFocusLevel_; }
    void setBottomFocusLevel(float newValue);
    float focusFallOffRate() const { return focusFallOffRate_; }
    void setFocusFallOffRate(float newValue);

  private:
    std::shared_ptr<GPUImageGaussianBlurFilter> blurFilter_;
    std::shared_ptr<GPUImageTwoInputFilter> tiltShiftFilter_;
    float topFocusLevel_ = 0.4f;
    float bottomFocusLevel_ = 0.6f;
    float focusFallOffRate_ = 0.2f;
};

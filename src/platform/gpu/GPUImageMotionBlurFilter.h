#pragma once

#include "platform/gpu/GPUImageFilter.h"

// Nine samples along `blurAngle` (degrees), one `blurSize` step in texels apart, weights
// 0.18 at the centre and 0.15, 0.12, 0.09, 0.05 at one to four steps on either side. The
// step is (cos a, sin a) × blurSize with y growing down the image (texture coordinates as
// the picture is stored, top row first), so 45° runs from top left to bottom right.
class GPUImageMotionBlurFilter : public GPUImageFilter {
  public:
    GPUImageMotionBlurFilter();

    float blurSize() const { return blurSize_; }
    void setBlurSize(float newValue);
    float blurAngle() const { return blurAngle_; }
    void setBlurAngle(float newValue);

  protected:
    void renderToTexture(const std::vector<const gpu::Texture*>& inputs,
                         gpu::Texture& output) override;
    bool readsPendingTables() const override { return true; }

  private:
    float blurSize_ = 1.0f;
    float blurAngle_ = 0.0f;
    int blurSizeUniform_;
    int blurAngleUniform_;
};

#pragma once

#include "platform/gpu/GPUImageFilter.h"

// A fixed remap of saturation and value in HSV space (value read on a 0-1/255 scale, so it
// works on the darkest tones only). `alpha` is stored and uploaded but takes no part.
class GPUImageZedevazFilter : public GPUImageFilter {
  public:
    GPUImageZedevazFilter();

    void setInputFramebuffer(std::shared_ptr<gpu::Texture> newInputFramebuffer,
                             int atIndex) override;
    void newFrameReadyAtTime(double frameTime, int atIndex) override;

    float alpha() const { return alpha_; }
    void setAlpha(float newValue);

  protected:
    void renderToTexture(const std::vector<const gpu::Texture*>& inputs,
                         gpu::Texture& output) override;

  private:
    float alpha_ = 1.0f;
    int alphaUniform_;
    std::weak_ptr<gpu::Texture> input_;
};

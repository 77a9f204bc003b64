#pragma once

#include "platform/gpu/GPUImageTwoInputFilter.h"
#include "platform/gpu/Kernel.h"

// What the PS blend kinds share: an opacity `alpha` carried by the uniform "alphaPercent",
// and the last step of every kind, which lays the blended colour R with opacity A over the
// base premultiplied by its own alpha and makes the result opaque:
// out.rgb = R × A + B.rgb × B.a × (1 − A), out.a = 1.
class GPUImagePSBlendFilter : public GPUImageTwoInputFilter {
  public:
    float alpha() const { return alpha_; }
    void setAlpha(float newAlpha);

  protected:
    GPUImagePSBlendFilter();
    // Every kind draws through renderBlend, whose kernel reads both inputs' pending steps.
    bool readsPendingTables() const override { return true; }

    // blend(B, O, alphaPercent, R) writes the blended colour into R.r/g/b and the opacity A
    // into R.a.
    template <class Blend>
    void renderBlend(const std::vector<const gpu::Texture*>& inputs, gpu::Texture& output,
                     Blend blend) {
        const float alphaPercent = uniformFloat(alphaPercentUniform_);
        gpu::kernel::map2(*inputs[0], *inputs[1], output,
                          [&](gpu::kernel::Pixel& B, const gpu::kernel::Pixel& O) {
                              gpu::kernel::Pixel R;
                              blend(B, O, alphaPercent, R);
                              const float A = R.a;
                              const float keep = B.a * (1.0f - A);
                              B.r = R.r * A + B.r * keep;
                              B.g = R.g * A + B.g * keep;
                              B.b = R.b * A + B.b * keep;
                              B.a = 1.0f;
                          });
    }

  private:
    float alpha_ = 0.0f;
    int alphaPercentUniform_;
};

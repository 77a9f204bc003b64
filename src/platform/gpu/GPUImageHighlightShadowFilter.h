#pragma once

#include "platform/gpu/GPUImageFilter.h"

// Lifts shadows and lowers highlights by the luminance L = 0.3 (r + g + b):
// shadow = clamp(L^(1/(s+1)) - 0.76 L^(2/(s+1)) - L, 0, 1),
// highlight = clamp(1 - ((1-L)^(1/(2-h)) - 0.8 (1-L)^(2/(2-h))) - L, -1, 0),
// colour × (L + shadow + highlight) / L; alpha kept.
class GPUImageHighlightShadowFilter : public GPUImageFilter {
  public:
    GPUImageHighlightShadowFilter();

    float shadows() const { return shadows_; }
    void setShadows(float newValue);
    float highlights() const { return highlights_; }
    void setHighlights(float newValue);

  protected:
    void renderToTexture(const std::vector<const gpu::Texture*>& inputs,
                         gpu::Texture& output) override;
    bool readsPendingTables() const override { return true; }

  private:
    float shadows_ = 0.0f;
    float highlights_ = 1.0f;
    int shadowsUniform_;
    int highlightsUniform_;
};

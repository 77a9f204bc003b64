#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gpu/GPUImageTwoInputFilter.h"

// A tone curve per channel plus a composite curve, built into a 256×1 lookup, applied to
// input 0 as strongly as the alpha of the mask on input 1 allows:
// out.rgb = curve(B) × M.a + B.rgb × B.a × (1 − M.a), out.a = 1.
// `alpha` is stored only: it has no effect on the output.
class GPUImageMaskedToneCurveFilter : public GPUImageTwoInputFilter {
  public:
    // All four curves at the identity (0, 0), (0.5, 0.5), (1, 1).
    GPUImageMaskedToneCurveFilter();
    // Stores `alpha` and sets no curves: the lookup stays the identity until all four
    // curves have been given.
    explicit GPUImageMaskedToneCurveFilter(float alpha);
    ~GPUImageMaskedToneCurveFilter() override;

    const std::vector<gpu::Point>& rgbCompositeControlPoints() const { return rgbComposite_; }
    const std::vector<gpu::Point>& redControlPoints() const { return red_; }
    const std::vector<gpu::Point>& greenControlPoints() const { return green_; }
    const std::vector<gpu::Point>& blueControlPoints() const { return blue_; }
    void setRgbCompositeControlPoints(std::vector<gpu::Point> newValue);
    void setRedControlPoints(std::vector<gpu::Point> newValue);
    void setGreenControlPoints(std::vector<gpu::Point> newValue);
    void setBlueControlPoints(std::vector<gpu::Point> newValue);
    void setRGBControlPoints(std::vector<gpu::Point> points);

    float alpha() const { return alpha_; }
    void setAlpha(float newValue) { alpha_ = newValue; }

    // Per entry the offset y − x of the interpolated curve on the 0-255 scale; empty when
    // the points make no curve.
    static std::vector<float> getPreparedSplineCurve(const std::vector<gpu::Point>& points);
    // Rebuilds and uploads the lookup on the processing queue (waits for it); keeps the
    // previous lookup when a curve is missing.
    void updateToneCurveTexture();
    // The lookup as last uploaded: per level blue, green, red, 255.
    std::array<std::uint8_t, 1024> toneCurveByteArray() const;

  protected:
    void renderToTexture(const std::vector<const gpu::Texture*>& inputs,
                         gpu::Texture& output) override;

  private:
    std::vector<gpu::Point> rgbComposite_;
    std::vector<gpu::Point> red_;
    std::vector<gpu::Point> green_;
    std::vector<gpu::Point> blue_;
    std::vector<float> preparedComposite_;
    std::vector<float> preparedRed_;
    std::vector<float> preparedGreen_;
    std::vector<float> preparedBlue_;
    std::array<std::uint8_t, 1024> toneCurveByteArray_{};
    int toneCurveTextureUniform_;
    float alpha_ = 0.0f;
};

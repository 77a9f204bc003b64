#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/gpu/GPUImageFilter.h"

// Per channel: the channel's curve, then the composite curve, through a 256×1 lookup built
// from the control points (unit square) by the natural spline of ToneCurveSpline. Every
// curve starts as the identity. Alpha is kept.
class GPUImageToneCurveFilter : public GPUImageFilter {
  public:
    GPUImageToneCurveFilter();

    const std::vector<gpu::Point>& rgbCompositeControlPoints() const { return rgbComposite_; }
    const std::vector<gpu::Point>& redControlPoints() const { return red_; }
    const std::vector<gpu::Point>& greenControlPoints() const { return green_; }
    const std::vector<gpu::Point>& blueControlPoints() const { return blue_; }
    void setRgbCompositeControlPoints(std::vector<gpu::Point> newValue);
    void setRedControlPoints(std::vector<gpu::Point> newValue);
    void setGreenControlPoints(std::vector<gpu::Point> newValue);
    void setBlueControlPoints(std::vector<gpu::Point> newValue);
    // The same points for red, green and blue.
    void setRGBControlPoints(std::vector<gpu::Point> points);

    // The lookup as uploaded: per level blue, green, red, 255 (processing queue or tests).
    std::array<std::uint8_t, 1024> toneCurveBytes() const;

  protected:
    bool channelTables(gpu::kernel::ChannelTables& tables) const override;

  private:
    void updateToneCurveTexture();

    std::vector<gpu::Point> rgbComposite_;
    std::vector<gpu::Point> red_;
    std::vector<gpu::Point> green_;
    std::vector<gpu::Point> blue_;
    std::vector<float> preparedComposite_;
    std::vector<float> preparedRed_;
    std::vector<float> preparedGreen_;
    std::vector<float> preparedBlue_;
    std::array<std::uint8_t, 1024> lookup_{};
};

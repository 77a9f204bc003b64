#include "platform/gpu/GPUImageToneCurveFilter.h"

#include "platform/gpu/GPUImageContext.h"
#include "platform/gpu/Kernel.h"
#include "platform/gpu/ToneCurveSpline.h"

using gpu::ToneCurveSpline::preparedSplineCurve;

GPUImageToneCurveFilter::GPUImageToneCurveFilter() {
    const auto identity = gpu::ToneCurveSpline::identityPoints();
    rgbComposite_ = red_ = green_ = blue_ = identity;
    preparedComposite_ = preparedRed_ = preparedGreen_ = preparedBlue_ =
        preparedSplineCurve(identity);
    updateToneCurveTexture();
}

void GPUImageToneCurveFilter::setRgbCompositeControlPoints(std::vector<gpu::Point> newValue) {
    rgbComposite_ = std::move(newValue);
    preparedComposite_ = preparedSplineCurve(rgbComposite_);
    updateToneCurveTexture();
}

void GPUImageToneCurveFilter::setRedControlPoints(std::vector<gpu::Point> newValue) {
    red_ = std::move(newValue);
    preparedRed_ = preparedSplineCurve(red_);
    updateToneCurveTexture();
}

void GPUImageToneCurveFilter::setGreenControlPoints(std::vector<gpu::Point> newValue) {
    green_ = std::move(newValue);
    preparedGreen_ = preparedSplineCurve(green_);
    updateToneCurveTexture();
}

void GPUImageToneCurveFilter::setBlueControlPoints(std::vector<gpu::Point> newValue) {
    blue_ = std::move(newValue);
    preparedBlue_ = preparedSplineCurve(blue_);
    updateToneCurveTexture();
}

void GPUImageToneCurveFilter::setRGBControlPoints(std::vector<gpu::Point> points) {
    red_ = green_ = blue_ = std::move(points);
    preparedRed_ = preparedGreen_ = preparedBlue_ = preparedSplineCurve(red_);
    updateToneCurveTexture();
}

void GPUImageToneCurveFilter::updateToneCurveTexture() {
    GPUImageContext::runSynchronouslyOnVideoProcessingQueue([&] {
        gpu::ToneCurveSpline::buildLookup(preparedComposite_, preparedRed_, preparedGreen_,
                                          preparedBlue_, lookup_);
    });
}

std::array<std::uint8_t, 1024> GPUImageToneCurveFilter::toneCurveBytes() const {
    std::array<std::uint8_t, 1024> copy{};
    GPUImageContext::runSynchronouslyOnVideoProcessingQueue([&] { copy = lookup_; });
    return copy;
}

bool GPUImageToneCurveFilter::channelTables(gpu::kernel::ChannelTables& tables) const {
    // Byte 2 of a texel is red, 1 green, 0 blue.
    const std::array<std::array<float, 256>, 3> channels = {
        gpu::ToneCurveSpline::sampledChannel(lookup_, 2),
        gpu::ToneCurveSpline::sampledChannel(lookup_, 1),
        gpu::ToneCurveSpline::sampledChannel(lookup_, 0)};
    tables = gpu::kernel::makeTables([&](int c, float level) {
        return channels[std::size_t(c)][std::size_t(level * 255.0f + 0.5f)];
    });
    return true;
}

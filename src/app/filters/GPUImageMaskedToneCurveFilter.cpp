#include "app/filters/GPUImageMaskedToneCurveFilter.h"

#include "platform/gpu/GPUImageContext.h"
#include "platform/gpu/Kernel.h"
#include "platform/gpu/ToneCurveSpline.h"

namespace {
// Before the first complete set of curves the lookup reads as the identity, so that a
// filter rendered without curves leaves the colours as they are.
std::array<std::uint8_t, 1024> identityLookup() {
    std::array<std::uint8_t, 1024> bytes{};
    for (int i = 0; i < 256; ++i) {
        bytes[std::size_t(4 * i)] = bytes[std::size_t(4 * i + 1)] = bytes[std::size_t(4 * i + 2)] =
            static_cast<std::uint8_t>(i);
        bytes[std::size_t(4 * i + 3)] = 255;
    }
    return bytes;
}
}  // namespace

GPUImageMaskedToneCurveFilter::GPUImageMaskedToneCurveFilter(float alpha)
    : toneCurveByteArray_(identityLookup()),
      toneCurveTextureUniform_(uniformIndex("toneCurveTexture")),
      alpha_(alpha) {}

GPUImageMaskedToneCurveFilter::GPUImageMaskedToneCurveFilter()
    : GPUImageMaskedToneCurveFilter(0.0f) {
    const auto identity = gpu::ToneCurveSpline::identityPoints();
    setRgbCompositeControlPoints(identity);
    setRedControlPoints(identity);
    setGreenControlPoints(identity);
    setBlueControlPoints(identity);
}

GPUImageMaskedToneCurveFilter::~GPUImageMaskedToneCurveFilter() = default;

std::vector<float> GPUImageMaskedToneCurveFilter::getPreparedSplineCurve(
    const std::vector<gpu::Point>& points) {
    return gpu::ToneCurveSpline::preparedSplineCurve(points);
}

void GPUImageMaskedToneCurveFilter::setRgbCompositeControlPoints(std::vector<gpu::Point> newValue) {
    rgbComposite_ = std::move(newValue);
    preparedComposite_ = getPreparedSplineCurve(rgbComposite_);
    updateToneCurveTexture();
}

void GPUImageMaskedToneCurveFilter::setRedControlPoints(std::vector<gpu::Point> newValue) {
    red_ = std::move(newValue);
    preparedRed_ = getPreparedSplineCurve(red_);
    updateToneCurveTexture();
}

void GPUImageMaskedToneCurveFilter::setGreenControlPoints(std::vector<gpu::Point> newValue) {
    green_ = std::move(newValue);
    preparedGreen_ = getPreparedSplineCurve(green_);
    updateToneCurveTexture();
}

void GPUImageMaskedToneCurveFilter::setBlueControlPoints(std::vector<gpu::Point> newValue) {
    blue_ = std::move(newValue);
    preparedBlue_ = getPreparedSplineCurve(blue_);
    updateToneCurveTexture();
}

void GPUImageMaskedToneCurveFilter::setRGBControlPoints(std::vector<gpu::Point> points) {
    red_ = green_ = blue_ = std::move(points);
    preparedRed_ = preparedGreen_ = preparedBlue_ = getPreparedSplineCurve(red_);
    updateToneCurveTexture();
}

void GPUImageMaskedToneCurveFilter::updateToneCurveTexture() {
    GPUImageContext::runSynchronouslyOnVideoProcessingQueue([&] {
        gpu::ToneCurveSpline::buildLookup(preparedComposite_, preparedRed_, preparedGreen_,
                                          preparedBlue_, toneCurveByteArray_);
    });
}

std::array<std::uint8_t, 1024> GPUImageMaskedToneCurveFilter::toneCurveByteArray() const {
    std::array<std::uint8_t, 1024> copy{};
    GPUImageContext::runSynchronouslyOnVideoProcessingQueue([&] { copy = toneCurveByteArray_; });
    return copy;
}

void GPUImageMaskedToneCurveFilter::renderToTexture(const std::vector<const gpu::Texture*>& inputs,
                                                    gpu::Texture& output) {
    // A linear read of the lookup at each input level, per channel (byte 2 red, 1 green, 0 blue).
    const auto red = gpu::ToneCurveSpline::sampledChannel(toneCurveByteArray_, 2);
    const auto green = gpu::ToneCurveSpline::sampledChannel(toneCurveByteArray_, 1);
    const auto blue = gpu::ToneCurveSpline::sampledChannel(toneCurveByteArray_, 0);
    const gpu::Texture& base = *inputs[0];
    const gpu::Texture& mask = *inputs[1];
    const int w = output.width();
    gpu::KernelPool::shared().parallelRows(output.height(), w, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const std::uint8_t* b = base.row(y);
            const std::uint8_t* m = mask.row(y);
            std::uint8_t* d = output.row(y);
            for (int x = 0; x < w; ++x) {
                const float ma = m[4 * x + 3] * gpu::kernel::kInv255;
                const float keep = b[4 * x + 3] * gpu::kernel::kInv255 * (1.0f - ma);
                const float br = b[4 * x] * gpu::kernel::kInv255;
                const float bg = b[4 * x + 1] * gpu::kernel::kInv255;
                const float bb = b[4 * x + 2] * gpu::kernel::kInv255;
                d[4 * x] = gpu::kernel::pack(red[b[4 * x]] * ma + br * keep);
                d[4 * x + 1] = gpu::kernel::pack(green[b[4 * x + 1]] * ma + bg * keep);
                d[4 * x + 2] = gpu::kernel::pack(blue[b[4 * x + 2]] * ma + bb * keep);
                d[4 * x + 3] = 255;
            }
        }
    });
}

#include "app/filters/GPUImageMaskedToneCurveFilter.h"

#include "platform/gpu/GPUImageContext.h"
#include "platform/gpu/Kernel.h"
#include "platform/gpu/KernelPool.h"
#include "platform/gpu/KernelWidth.h"
#include "platform/gpu/ToneCurveSpline.h"
#include "platform/graphics/CpuFeatures.h"

#ifdef LIRVANE_FLOAT_AVX512_BUILD
#include <immintrin.h>
#endif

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

// A row of `w` pixels: each colour its curve's value where the mask is opaque and itself where
// it is clear, in proportion to the mask's alpha; alpha 255.
void maskedCurveRowBase(const std::uint8_t* b, const std::uint8_t* m, std::uint8_t* d, int w,
                        const float* red, const float* green, const float* blue) {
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

#ifdef LIRVANE_FLOAT_AVX512_BUILD
// Masked forms under a full mask throughout: the plain ones pass an undefined vector through,
// which GCC 12 takes for an uninitialised read.
constexpr __mmask16 kMaskedCurveLanes = 0xFFFF;

// One channel of sixteen pixels (its level in bits `shift` to `shift` + 7), packed back to
// those bits: the row's float operations in the same order, unfused.
[[LIRVANE_FLOAT_AVX512, gnu::always_inline]] inline __m512i maskedCurveChannelAvx512(
    __m512i pixels, int shift, const float* curve, __m512 ma, __m512 keep) {
    const __m512i level =
        _mm512_and_si512(_mm512_maskz_srli_epi32(kMaskedCurveLanes, pixels, unsigned(shift)),
                         _mm512_set1_epi32(0xFF));
    const __m512 own = _mm512_mul_ps(_mm512_maskz_cvtepi32_ps(kMaskedCurveLanes, level),
                                     _mm512_set1_ps(gpu::kernel::kInv255));
    const __m512 curved =
        _mm512_mask_i32gather_ps(_mm512_setzero_ps(), kMaskedCurveLanes, level, curve, 4);
    const __m512 x = _mm512_add_ps(_mm512_mul_ps(curved, ma), _mm512_mul_ps(own, keep));
    __m512 v = _mm512_add_ps(_mm512_mul_ps(x, _mm512_set1_ps(255.0f)), _mm512_set1_ps(0.5f));
    v = _mm512_maskz_max_ps(kMaskedCurveLanes, v, _mm512_setzero_ps());
    v = _mm512_maskz_min_ps(kMaskedCurveLanes, v, _mm512_set1_ps(255.0f));
    return _mm512_maskz_slli_epi32(
        kMaskedCurveLanes, _mm512_maskz_cvttps_epi32(kMaskedCurveLanes, v), unsigned(shift));
}

[[LIRVANE_FLOAT_AVX512]] void maskedCurveRowAvx512(const std::uint8_t* b, const std::uint8_t* m,
                                                   std::uint8_t* d, int w, const float* red,
                                                   const float* green, const float* blue) {
    const __m512 inverse = _mm512_set1_ps(gpu::kernel::kInv255);
    int x = 0;
    for (; x + 16 <= w; x += 16) {
        const __m512i pixels = _mm512_loadu_si512(b + 4 * x);
        const __m512i maskPixels = _mm512_loadu_si512(m + 4 * x);
        const __m512 ma = _mm512_mul_ps(
            _mm512_maskz_cvtepi32_ps(kMaskedCurveLanes,
                                     _mm512_maskz_srli_epi32(kMaskedCurveLanes, maskPixels, 24)),
            inverse);
        const __m512 alpha = _mm512_maskz_cvtepi32_ps(
            kMaskedCurveLanes, _mm512_maskz_srli_epi32(kMaskedCurveLanes, pixels, 24));
        const __m512 keep =
            _mm512_mul_ps(_mm512_mul_ps(alpha, inverse), _mm512_sub_ps(_mm512_set1_ps(1.0f), ma));
        __m512i out = _mm512_set1_epi32(static_cast<int>(0xFF000000u));
        out = _mm512_or_si512(out, maskedCurveChannelAvx512(pixels, 0, red, ma, keep));
        out = _mm512_or_si512(out, maskedCurveChannelAvx512(pixels, 8, green, ma, keep));
        out = _mm512_or_si512(out, maskedCurveChannelAvx512(pixels, 16, blue, ma, keep));
        _mm512_storeu_si512(d + 4 * x, out);
    }
    maskedCurveRowBase(b + 4 * x, m + 4 * x, d + 4 * x, w - x, red, green, blue);
}
#endif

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
    auto row = maskedCurveRowBase;
#ifdef LIRVANE_FLOAT_AVX512_BUILD
    if (gpu::kernel::kernelWidthLimit() >= gpu::kernel::KernelWidth::Avx512 &&
        graphics::CpuFeatures::hasAvx512())
        row = maskedCurveRowAvx512;
#endif
    gpu::KernelPool::shared().parallelRows(output.height(), w, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y)
            row(base.row(y), mask.row(y), output.row(y), w, red.data(), green.data(), blue.data());
    });
}

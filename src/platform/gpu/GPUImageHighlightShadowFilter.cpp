#include "platform/gpu/GPUImageHighlightShadowFilter.h"

#include <cmath>

#include "platform/gpu/Kernel.h"

GPUImageHighlightShadowFilter::GPUImageHighlightShadowFilter()
    : shadowsUniform_(uniformIndex("shadows")), highlightsUniform_(uniformIndex("highlights")) {
    setShadows(0.0f);
    setHighlights(1.0f);
}

void GPUImageHighlightShadowFilter::setShadows(float newValue) {
    shadows_ = newValue;
    setFloat(newValue, shadowsUniform_);
}

void GPUImageHighlightShadowFilter::setHighlights(float newValue) {
    highlights_ = newValue;
    setFloat(newValue, highlightsUniform_);
}

void GPUImageHighlightShadowFilter::renderToTexture(const std::vector<const gpu::Texture*>& inputs,
                                                    gpu::Texture& output) {
    const float s = uniformFloat(shadowsUniform_);
    const float h = uniformFloat(highlightsUniform_);
    const float se1 = 1.0f / (s + 1.0f);
    const float se2 = 2.0f / (s + 1.0f);
    const float he1 = 1.0f / (2.0f - h);
    const float he2 = 2.0f / (2.0f - h);
    // Branch-free, with the powers as exp(y ln x) sharing one logarithm each, so that the loop
    // vectorises: the library's pow, a call per power, cost most of a look's render.
    gpu::kernel::map1(*inputs[0], output, [=](gpu::kernel::Pixel& p) {
        const float l = 0.3f * (p.r + p.g + p.b);
        const float lnL = gpu::kernel::logFast(l);
        const float shadow = std::clamp(
            gpu::kernel::expFast(se1 * lnL) - 0.76f * gpu::kernel::expFast(se2 * lnL) - l, 0.0f,
            1.0f);
        const float m = 1.0f - l;
        const float lnM = gpu::kernel::logFast(m);
        const float highlight = std::clamp(
            1.0f - (gpu::kernel::expFast(he1 * lnM) - 0.8f * gpu::kernel::expFast(he2 * lnM)) - l,
            -1.0f, 0.0f);
        // Black stays black (the ratio would be 0 / 0).
        const float k = l > 0.0f ? (l + shadow + highlight) / std::max(l, 1e-30f) : 1.0f;
        p.r *= k;
        p.g *= k;
        p.b *= k;
    });
}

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
    gpu::kernel::map1(*inputs[0], output, [=](gpu::kernel::Pixel& p) {
        const float l = 0.3f * (p.r + p.g + p.b);
        // Black stays black (the ratio below would be 0 / 0).
        if (l <= 0.0f)
            return;
        const float shadow =
            std::clamp(std::pow(l, se1) - 0.76f * std::pow(l, se2) - l, 0.0f, 1.0f);
        const float m = 1.0f - l;
        const float highlight =
            std::clamp(1.0f - (std::pow(m, he1) - 0.8f * std::pow(m, he2)) - l, -1.0f, 0.0f);
        const float k = (l + shadow + highlight) / l;
        p.r *= k;
        p.g *= k;
        p.b *= k;
    });
}

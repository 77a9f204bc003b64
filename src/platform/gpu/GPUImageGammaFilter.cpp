#include "platform/gpu/GPUImageGammaFilter.h"

#include <cmath>

#include "platform/gpu/Kernel.h"

GPUImageGammaFilter::GPUImageGammaFilter() : gammaUniform_(uniformIndex("gamma")) {
    setGamma(1.0f);
}

void GPUImageGammaFilter::setGamma(float newGamma) {
    gamma_ = newGamma;
    setFloat(newGamma, gammaUniform_);
}

void GPUImageGammaFilter::renderToTexture(const std::vector<const gpu::Texture*>& inputs,
                                          gpu::Texture& output) {
    const float v = uniformFloat(gammaUniform_);
    // Each channel depends on itself only: evaluated once per level.
    auto tables = gpu::kernel::makeTables([v](int, float c) { return std::pow(c, v); });
    gpu::kernel::applyTables(*inputs[0], output, tables);
}

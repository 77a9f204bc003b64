/*
 * Turns the applied gamma into channel tables, which the base class can defer and compose instead
 * of drawing.
 */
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

bool GPUImageGammaFilter::channelTables(gpu::kernel::ChannelTables& tables) const {
    // With gamma 2, level 0.5 becomes 0.25; 0 and 1 stay put for any positive gamma.
    const float v = uniformFloat(gammaUniform_);
    // Each channel depends on itself only: evaluated once per level.
    tables = gpu::kernel::makeTables([v](int, float c) { return std::pow(c, v); });
    return true;
}

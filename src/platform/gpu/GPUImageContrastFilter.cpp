/*
 * Turns the applied contrast into channel tables, which the base class can defer and compose with
 * those of neighbouring stages instead of drawing.
 */
#include "platform/gpu/GPUImageContrastFilter.h"

#include <cmath>

#include "platform/gpu/Kernel.h"

GPUImageContrastFilter::GPUImageContrastFilter() : contrastUniform_(uniformIndex("contrast")) {
    setContrast(1.0f);
}

void GPUImageContrastFilter::setContrast(float newContrast) {
    contrast_ = newContrast;
    setFloat(newContrast, contrastUniform_);
}

bool GPUImageContrastFilter::channelTables(gpu::kernel::ChannelTables& tables) const {
    // With contrast 2, level 0.75 becomes 0.25 × 2 + 0.5 = 1.
    const float v = uniformFloat(contrastUniform_);
    // Each channel depends on itself only: evaluated once per level.
    tables = gpu::kernel::makeTables([v](int, float c) { return (c - 0.5f) * v + 0.5f; });
    return true;
}

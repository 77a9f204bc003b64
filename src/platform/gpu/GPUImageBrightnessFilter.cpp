#include "platform/gpu/GPUImageBrightnessFilter.h"

#include <cmath>

#include "platform/gpu/Kernel.h"

GPUImageBrightnessFilter::GPUImageBrightnessFilter()
    : brightnessUniform_(uniformIndex("brightness")) {
    setBrightness(0.0f);
}

void GPUImageBrightnessFilter::setBrightness(float newBrightness) {
    brightness_ = newBrightness;
    setFloat(newBrightness, brightnessUniform_);
}

bool GPUImageBrightnessFilter::channelTables(gpu::kernel::ChannelTables& tables) const {
    const float v = uniformFloat(brightnessUniform_);
    // Each channel depends on itself only: evaluated once per level.
    tables = gpu::kernel::makeTables([v](int, float c) { return c + v; });
    return true;
}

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

void GPUImageBrightnessFilter::renderToTexture(const std::vector<const gpu::Texture*>& inputs,
                                               gpu::Texture& output) {
    const float v = uniformFloat(brightnessUniform_);
    // Each channel depends on itself only: evaluated once per level.
    auto tables = gpu::kernel::makeTables([v](int, float c) { return c + v; });
    gpu::kernel::applyTables(*inputs[0], output, tables);
}

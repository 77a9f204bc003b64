#include "app/filters/GPUImageAlphaFilter.h"

#include "platform/gpu/Kernel.h"

GPUImageAlphaFilter::GPUImageAlphaFilter() : alphaUniform_(uniformIndex("alpha")) {
    setAlpha(1.0f);
}

void GPUImageAlphaFilter::setAlpha(float newValue) {
    alpha_ = newValue;
    setFloat(newValue, alphaUniform_);
}

void GPUImageAlphaFilter::renderToTexture(const std::vector<const gpu::Texture*>& inputs,
                                          gpu::Texture& output) {
    auto tables = gpu::kernel::makeTables([](int, float c) { return c; });
    tables[3].fill(gpu::kernel::pack(uniformFloat(alphaUniform_)));
    gpu::kernel::applyTables(*inputs[0], output, tables);
}

/*
 * Passes the three colour channels through unchanged and fills the whole alpha table with one
 * packed value, so the incoming alpha has no influence on the result.
 */
#include "app/filters/GPUImageAlphaFilter.h"

#include "platform/gpu/Kernel.h"

GPUImageAlphaFilter::GPUImageAlphaFilter() : alphaUniform_(uniformIndex("alpha")) {
    setAlpha(1.0f);
}

void GPUImageAlphaFilter::setAlpha(float newValue) {
    alpha_ = newValue;
    setFloat(newValue, alphaUniform_);
}

bool GPUImageAlphaFilter::channelTables(gpu::kernel::ChannelTables& tables) const {
    tables = gpu::kernel::makeTables([](int, float c) { return c; });
    tables[3].fill(gpu::kernel::pack(uniformFloat(alphaUniform_)));
    return true;
}

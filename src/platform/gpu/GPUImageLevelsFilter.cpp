#include "platform/gpu/GPUImageLevelsFilter.h"

#include <cmath>

#include "platform/gpu/Kernel.h"

GPUImageLevelsFilter::GPUImageLevelsFilter()
    : minUniform_(uniformIndex("levelMinimum")),
      gammaUniform_(uniformIndex("levelMiddle")),
      maxUniform_(uniformIndex("levelMaximum")),
      minOutUniform_(uniformIndex("minOutput")),
      maxOutUniform_(uniformIndex("maxOutput")) {
    setMin(0.0f, 1.0f, 1.0f, 0.0f, 1.0f);
}

void GPUImageLevelsFilter::setMin(float min, float gamma, float max, float minOut, float maxOut) {
    setFloat(min, minUniform_);
    setFloat(gamma, gammaUniform_);
    setFloat(max, maxUniform_);
    setFloat(minOut, minOutUniform_);
    setFloat(maxOut, maxOutUniform_);
}

void GPUImageLevelsFilter::setMin(float min, float gamma, float max) {
    setMin(min, gamma, max, 0.0f, 1.0f);
}

bool GPUImageLevelsFilter::channelTables(gpu::kernel::ChannelTables& tables) const {
    const float lo = uniformFloat(minUniform_);
    const float gamma = uniformFloat(gammaUniform_);
    const float hi = uniformFloat(maxUniform_);
    const float outLo = uniformFloat(minOutUniform_);
    const float outHi = uniformFloat(maxOutUniform_);
    tables = gpu::kernel::makeTables([&](int, float c) {
        // white == black divides by zero: every level above the black point is then white.
        const float range = hi - lo;
        float t = range != 0.0f ? std::max(c - lo, 0.0f) / range : (c > lo ? 1.0f : 0.0f);
        t = std::min(t, 1.0f);
        return gpu::kernel::mix(outLo, outHi, std::pow(t, 1.0f / gamma));
    });
    return true;
}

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

gpu::kernel::ChannelTables GPUImageLevelsFilter::tables(float min, float gamma, float max,
                                                        float minOut, float maxOut) {
    return gpu::kernel::makeTables([&](int, float c) {
        // white == black divides by zero: every level above the black point is then white.
        const float range = max - min;
        float t = range != 0.0f ? std::max(c - min, 0.0f) / range : (c > min ? 1.0f : 0.0f);
        t = std::min(t, 1.0f);
        return gpu::kernel::mix(minOut, maxOut, std::pow(t, 1.0f / gamma));
    });
}

bool GPUImageLevelsFilter::channelTables(gpu::kernel::ChannelTables& tables) const {
    tables = GPUImageLevelsFilter::tables(uniformFloat(minUniform_), uniformFloat(gammaUniform_),
                                          uniformFloat(maxUniform_), uniformFloat(minOutUniform_),
                                          uniformFloat(maxOutUniform_));
    return true;
}

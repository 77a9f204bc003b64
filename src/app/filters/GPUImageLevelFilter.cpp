#include "app/filters/GPUImageLevelFilter.h"

#include <algorithm>

#include "platform/gpu/Kernel.h"

GPUImageLevelFilter::GPUImageLevelFilter()
    : levelMaxUniform_(uniformIndex("levelMax")),
      levelMidUniform_(uniformIndex("levelMid")),
      levelMinUniform_(uniformIndex("levelMin")) {
    setMax(0.0f);
    setMid(0.0f);
    setMin(0.0f);
}

void GPUImageLevelFilter::setMax(float newValue) {
    max_ = newValue;
    setFloat(newValue, levelMaxUniform_);
}

void GPUImageLevelFilter::setMid(float newValue) {
    mid_ = newValue;
    setFloat(newValue, levelMidUniform_);
}

void GPUImageLevelFilter::setMin(float newValue) {
    min_ = newValue;
    setFloat(newValue, levelMinUniform_);
}

bool GPUImageLevelFilter::channelTables(gpu::kernel::ChannelTables& tables) const {
    const float levelMax = uniformFloat(levelMaxUniform_);
    const float levelMid = uniformFloat(levelMidUniform_);
    const float levelMin = uniformFloat(levelMinUniform_);
    const float dmax = levelMax / 255.0f;
    const float dmin = levelMin / 255.0f;
    const float dmid = levelMid >= 1.0f
                           ? (levelMin + 0.5f * (levelMax - levelMin) / levelMid) / 255.0f
                           : (levelMax - 0.5f * (levelMax - levelMin) * levelMid) / 255.0f;
    // Without a range (max = min, as after init) the levels mean nothing: the image passes
    // unchanged instead of every channel dividing zero by zero. A single empty half of the
    // range takes the formula's limit: 0 at or below the black point, 1 at or above the white.
    const bool noRange = dmax == dmin;
    tables = gpu::kernel::makeTables([&](int, float c) {
        if (noRange)
            return c;
        if (c < dmid) {
            const float span = dmid - dmin;
            return span != 0.0f ? (std::max(c, dmin) - dmin) / span * 0.5f : 0.0f;
        }
        const float span = dmax - dmid;
        return span != 0.0f ? 1.0f - 0.5f * (dmax - std::min(c, dmax)) / span : 1.0f;
    });
    return true;
}

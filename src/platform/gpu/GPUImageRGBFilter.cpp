#include "platform/gpu/GPUImageRGBFilter.h"

#include "platform/gpu/Kernel.h"

GPUImageRGBFilter::GPUImageRGBFilter()
    : redUniform_(uniformIndex("redAdjustment")),
      greenUniform_(uniformIndex("greenAdjustment")),
      blueUniform_(uniformIndex("blueAdjustment")) {
    setRed(1.0f);
    setGreen(1.0f);
    setBlue(1.0f);
}

void GPUImageRGBFilter::setRed(float newValue) {
    red_ = newValue;
    setFloat(newValue, redUniform_);
}

void GPUImageRGBFilter::setGreen(float newValue) {
    green_ = newValue;
    setFloat(newValue, greenUniform_);
}

void GPUImageRGBFilter::setBlue(float newValue) {
    blue_ = newValue;
    setFloat(newValue, blueUniform_);
}

bool GPUImageRGBFilter::channelTables(gpu::kernel::ChannelTables& tables) const {
    const float gains[3] = {uniformFloat(redUniform_), uniformFloat(greenUniform_),
                            uniformFloat(blueUniform_)};
    tables = gpu::kernel::makeTables([&](int channel, float c) { return c * gains[channel]; });
    return true;
}

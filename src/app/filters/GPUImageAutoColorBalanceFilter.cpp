/*
 * Turns ten uniforms, nine tone percentages and a ratio, into one curve per colour channel. The
 * setters only store numbers, and channelTables reads them back each time it builds the curves.
 */
#include "app/filters/GPUImageAutoColorBalanceFilter.h"

#include <cmath>

#include "platform/gpu/Kernel.h"

GPUImageAutoColorBalanceFilter::GPUImageAutoColorBalanceFilter() {
    const char* channels[3] = {"red", "green", "blue"};
    const char* tones[3] = {"Dark", "Mid", "Bri"};
    for (int c = 0; c < 3; ++c) {
        for (int t = 0; t < 3; ++t) {
            // The joined names, such as "redDark" or "blueBri", are the keys of the uniforms.
            uniforms_[c][t] = uniformIndex(std::string(channels[c]) + tones[t]);
        }
    }
    ratioUniform_ = uniformIndex("ratio");
    for (int c = 0; c < 3; ++c) {
        for (int t = 0; t < 3; ++t)
            setFloat(0.0f, uniforms_[c][t]);
    }
    setFloat(0.0f, ratioUniform_);
}

void GPUImageAutoColorBalanceFilter::setRedWithDark(float dark, float withMid, float withBright) {
    setFloat(dark, uniforms_[0][0]);
    setFloat(withMid, uniforms_[0][1]);
    setFloat(withBright, uniforms_[0][2]);
}

void GPUImageAutoColorBalanceFilter::setGreenWithDark(float dark, float withMid, float withBright) {
    setFloat(dark, uniforms_[1][0]);
    setFloat(withMid, uniforms_[1][1]);
    setFloat(withBright, uniforms_[1][2]);
}

void GPUImageAutoColorBalanceFilter::setBlueWithDark(float dark, float withMid, float withBright) {
    setFloat(dark, uniforms_[2][0]);
    setFloat(withMid, uniforms_[2][1]);
    setFloat(withBright, uniforms_[2][2]);
}

void GPUImageAutoColorBalanceFilter::setRatio(float ratio) {
    setFloat(ratio, ratioUniform_);
}

bool GPUImageAutoColorBalanceFilter::channelTables(gpu::kernel::ChannelTables& tables) const {
    float values[3][3];
    for (int c = 0; c < 3; ++c) {
        for (int t = 0; t < 3; ++t)
            values[c][t] = uniformFloat(uniforms_[c][t]);
    }
    const float ratio = uniformFloat(ratioUniform_);
    // A ratio of 0 counts as 0.5 and so does not switch the effect off; tone values of 0 do, as w
    // is then 0.
    const float k = ratio == 0.0f ? 0.5f : ratio;
    // 3.14, not π: the tone weights are those of the look as it was tuned.
    tables = gpu::kernel::makeTables([&](int channel, float c) {
        const float* v = values[channel];
        const float theta = c * 3.14f * 2.0f;
        const float wd = (std::cos(theta) + 1.0f) / 2.0f;
        const float wm = (std::cos(theta - 3.14f) + 1.0f) / 2.0f;
        // The switch from Dark to Bright falls where wd is almost 0, so the curve has no visible
        // step there.
        const float ends = c < 0.5f ? v[0] : v[2];
        // With Dark and Mid at 100, ratio 0 and c = 0.25, wd and wm are about 0.5, w is 0.25 and
        // the result is 0.3125.
        const float w = ((ends / 100.0f * wd + v[1] / 100.0f * wm * 0.5f) * k) / 1.5f;
        return gpu::kernel::clamp01(c * w + c);
    });
    return true;
}

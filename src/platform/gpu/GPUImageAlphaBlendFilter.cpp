#include "platform/gpu/GPUImageAlphaBlendFilter.h"

#include "platform/gpu/BlendFormulas.h"
#include "platform/gpu/Kernel.h"

GPUImageAlphaBlendFilter::GPUImageAlphaBlendFilter() : mixUniform_(uniformIndex("mixturePercent")) {
    setMix(0.5f);
}

void GPUImageAlphaBlendFilter::setMix(float newValue) {
    mix_ = newValue;
    setFloat(newValue, mixUniform_);
}

void GPUImageAlphaBlendFilter::renderToTexture(const std::vector<const gpu::Texture*>& inputs,
                                               gpu::Texture& output) {
    const float m = uniformFloat(mixUniform_);
    gpu::kernel::map2(
        *inputs[0], *inputs[1], output,
        [m](gpu::kernel::Pixel& B, const gpu::kernel::Pixel& O) { gpu::blend::alphaMix(B, O, m); });
}

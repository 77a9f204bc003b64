#include "platform/gpu/GPUImageSoftLightBlendFilter.h"

#include "platform/gpu/BlendFormulas.h"
#include "platform/gpu/Kernel.h"

GPUImageSoftLightBlendFilter::GPUImageSoftLightBlendFilter() = default;

void GPUImageSoftLightBlendFilter::renderToTexture(const std::vector<const gpu::Texture*>& inputs,
                                                   gpu::Texture& output) {
    gpu::kernel::map2(
        *inputs[0], *inputs[1], output,
        [](gpu::kernel::Pixel& B, const gpu::kernel::Pixel& O) { gpu::blend::softLight(B, O); });
}

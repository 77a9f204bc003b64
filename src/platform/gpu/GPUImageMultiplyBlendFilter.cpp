#include "platform/gpu/GPUImageMultiplyBlendFilter.h"

#include "platform/gpu/BlendFormulas.h"
#include "platform/gpu/Kernel.h"

GPUImageMultiplyBlendFilter::GPUImageMultiplyBlendFilter() = default;

void GPUImageMultiplyBlendFilter::renderToTexture(const std::vector<const gpu::Texture*>& inputs,
                                                  gpu::Texture& output) {
    gpu::kernel::map2(
        *inputs[0], *inputs[1], output,
        [](gpu::kernel::Pixel& B, const gpu::kernel::Pixel& O) { gpu::blend::multiply(B, O); });
}

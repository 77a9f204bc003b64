#include "platform/gpu/GPUImageSoftLightBlendFilter.h"

#include "platform/gpu/Kernel.h"

GPUImageSoftLightBlendFilter::GPUImageSoftLightBlendFilter() = default;

void GPUImageSoftLightBlendFilter::renderToTexture(const std::vector<const gpu::Texture*>& inputs,
                                                   gpu::Texture& output) {
    gpu::kernel::map2(
        *inputs[0], *inputs[1], output, [](gpu::kernel::Pixel& B, const gpu::kernel::Pixel& O) {
            const float ba = B.a, oa = O.a;
            const float reciprocal = 1.0f / ba;
            const float inv = ba > 0.0f ? reciprocal : 0.0f;
            auto ch = [&](float b, float o) {
                const float q = b * inv;
                return b * (oa * q + 2.0f * o * (1.0f - q)) + o * (1.0f - ba) + b * (1.0f - oa);
            };
            B.r = ch(B.r, O.r);
            B.g = ch(B.g, O.g);
            B.b = ch(B.b, O.b);
            B.a = ch(B.a, O.a);
        });
}

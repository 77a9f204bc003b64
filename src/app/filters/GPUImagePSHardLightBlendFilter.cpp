#include "app/filters/GPUImagePSHardLightBlendFilter.h"

GPUImagePSHardLightBlendFilter::GPUImagePSHardLightBlendFilter(float alpha) {
    setAlpha(alpha);
}

void GPUImagePSHardLightBlendFilter::renderToTexture(const std::vector<const gpu::Texture*>& inputs,
                                                     gpu::Texture& output) {
    renderBlend(inputs, output,
                [](const gpu::kernel::Pixel& B, const gpu::kernel::Pixel& O, float ap,
                   gpu::kernel::Pixel& R) {
                    auto ch = [&](float b, float o) {
                        const float rest = o * (1.0f - B.a) + b * (1.0f - O.a);
                        const float low = 2.0f * o * b + rest;
                        const float high = O.a * B.a - 2.0f * (B.a - b) * (O.a - o) + rest;
                        return 2.0f * o < O.a ? low : high;
                    };
                    R.r = ch(B.r, O.r);
                    R.g = ch(B.g, O.g);
                    R.b = ch(B.b, O.b);
                    R.a = ap;
                });
}

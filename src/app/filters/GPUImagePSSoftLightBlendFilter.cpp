#include "app/filters/GPUImagePSSoftLightBlendFilter.h"

GPUImagePSSoftLightBlendFilter::GPUImagePSSoftLightBlendFilter(float alpha) {
    setAlpha(alpha);
}

void GPUImagePSSoftLightBlendFilter::renderToTexture(const std::vector<const gpu::Texture*>& inputs,
                                                     gpu::Texture& output) {
    renderBlend(inputs, output,
                [](const gpu::kernel::Pixel& B, const gpu::kernel::Pixel& O, float ap,
                   gpu::kernel::Pixel& R) {
                    const float reciprocal = 1.0f / B.a;
                    const float inv = B.a > 0.0f ? reciprocal : 0.0f;
                    auto ch = [&](float b, float o) {
                        const float q = b * inv;
                        return b * (O.a * q + 2.0f * o * (1.0f - q)) + o * (1.0f - B.a) +
                               b * (1.0f - O.a);
                    };
                    R.r = ch(B.r, O.r);
                    R.g = ch(B.g, O.g);
                    R.b = ch(B.b, O.b);
                    R.a = (O.a + B.a - O.a * B.a) * ap;
                });
}

#include "app/filters/GPUImagePSColorDodgeBlendFilter.h"

GPUImagePSColorDodgeBlendFilter::GPUImagePSColorDodgeBlendFilter(float alpha) {
    setAlpha(alpha);
}

void GPUImagePSColorDodgeBlendFilter::renderToTexture(
    const std::vector<const gpu::Texture*>& inputs, gpu::Texture& output) {
    renderBlend(inputs, output,
                [](const gpu::kernel::Pixel& B, const gpu::kernel::Pixel& O, float ap,
                   gpu::kernel::Pixel& R) {
                    const float P = O.a * B.a;
                    const float s = O.a >= 0.0f ? 1.0f : 0.0f;
                    const float inv = 1.0f / std::clamp(O.a, 0.01f, 1.0f);
                    auto ch = [&](float b, float o) {
                        const float h = o * (1.0f - B.a) + b * (1.0f - O.a);
                        const float od = std::clamp(o * inv * s, 0.0f, 0.99f);
                        const float dodged = b * O.a / (1.0f - od) + h;
                        return P >= o * B.a + b * O.a ? dodged : P + h;
                    };
                    R.r = ch(B.r, O.r);
                    R.g = ch(B.g, O.g);
                    R.b = ch(B.b, O.b);
                    R.a = ap;
                });
}

#include "app/filters/GPUImagePSColorBurnBlendFilter.h"

GPUImagePSColorBurnBlendFilter::GPUImagePSColorBurnBlendFilter(float alpha) {
    setAlpha(alpha);
}

void GPUImagePSColorBurnBlendFilter::renderToTexture(const std::vector<const gpu::Texture*>& inputs,
                                                     gpu::Texture& output) {
    renderBlend(inputs, output,
                [](const gpu::kernel::Pixel& B, const gpu::kernel::Pixel& O, float ap,
                   gpu::kernel::Pixel& R) {
                    auto burn = [](float b, float o) {
                        const float quotient = (1.0f - b) / o;
                        return 1.0f - (o > 0.0f ? quotient : (b >= 1.0f ? 0.0f : 1.0f));
                    };
                    R.r = burn(B.r, O.r);
                    R.g = burn(B.g, O.g);
                    R.b = burn(B.b, O.b);
                    R.a = burn(B.a, O.a) * ap;
                });
}

#include "app/filters/GPUImagePSMultiplyBlendFilter.h"

GPUImagePSMultiplyBlendFilter::GPUImagePSMultiplyBlendFilter(float alpha) {
    setAlpha(alpha);
}

void GPUImagePSMultiplyBlendFilter::renderToTexture(const std::vector<const gpu::Texture*>& inputs,
                                                    gpu::Texture& output) {
    renderBlend(inputs, output,
                [](const gpu::kernel::Pixel& B, const gpu::kernel::Pixel& O, float ap,
                   gpu::kernel::Pixel& R) {
                    R.r = O.r * B.r + O.r * (1.0f - B.a) + B.r * (1.0f - O.a);
                    R.g = O.g * B.g + O.g * (1.0f - B.a) + B.g * (1.0f - O.a);
                    R.b = O.b * B.b + O.b * (1.0f - B.a) + B.b * (1.0f - O.a);
                    R.a = (O.a * B.a + O.a * (1.0f - B.a) + B.a * (1.0f - O.a)) * ap;
                });
}

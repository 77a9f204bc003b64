#include "app/filters/GPUImagePSOldNormalBlendFilter.h"

GPUImagePSOldNormalBlendFilter::GPUImagePSOldNormalBlendFilter(float alpha) {
    setAlpha(alpha);
}

void GPUImagePSOldNormalBlendFilter::renderToTexture(const std::vector<const gpu::Texture*>& inputs,
                                                     gpu::Texture& output) {
    renderBlend(inputs, output,
                [](const gpu::kernel::Pixel& B, const gpu::kernel::Pixel& O, float ap,
                   gpu::kernel::Pixel& R) {
                    const float keep = B.a * (1.0f - O.a);
                    R.r = O.r + B.r * keep;
                    R.g = O.g + B.g * keep;
                    R.b = O.b + B.b * keep;
                    R.a = (O.a + keep) * ap;
                });
}

#include "app/filters/GPUImagePSScreenBlendFilter.h"

GPUImagePSScreenBlendFilter::GPUImagePSScreenBlendFilter(float alpha) {
    setAlpha(alpha);
}

void GPUImagePSScreenBlendFilter::renderToTexture(const std::vector<const gpu::Texture*>& inputs,
                                                  gpu::Texture& output) {
    renderBlend(inputs, output,
                [](const gpu::kernel::Pixel& B, const gpu::kernel::Pixel& O, float ap,
                   gpu::kernel::Pixel& R) {
                    R.r = 1.0f - (1.0f - O.r) * (1.0f - B.r);
                    R.g = 1.0f - (1.0f - O.g) * (1.0f - B.g);
                    R.b = 1.0f - (1.0f - O.b) * (1.0f - B.b);
                    R.a = (1.0f - (1.0f - O.a) * (1.0f - B.a)) * ap;
                });
}

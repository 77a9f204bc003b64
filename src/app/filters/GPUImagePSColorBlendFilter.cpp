#include "app/filters/GPUImagePSColorBlendFilter.h"

GPUImagePSColorBlendFilter::GPUImagePSColorBlendFilter(float alpha) {
    setAlpha(alpha);
}

void GPUImagePSColorBlendFilter::renderToTexture(const std::vector<const gpu::Texture*>& inputs,
                                                 gpu::Texture& output) {
    renderBlend(inputs, output,
                [](const gpu::kernel::Pixel& B, const gpu::kernel::Pixel& O, float ap,
                   gpu::kernel::Pixel& R) {
                    gpu::kernel::Pixel c = O;
                    gpu::kernel::setLum(c, gpu::kernel::lum(B));
                    R.r = B.r * (1.0f - O.a) + c.r * O.a;
                    R.g = B.g * (1.0f - O.a) + c.g * O.a;
                    R.b = B.b * (1.0f - O.a) + c.b * O.a;
                    R.a = B.a * ap;
                });
}

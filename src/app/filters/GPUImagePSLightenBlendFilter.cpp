#include "app/filters/GPUImagePSLightenBlendFilter.h"

GPUImagePSLightenBlendFilter::GPUImagePSLightenBlendFilter(float alpha) {
    setAlpha(alpha);
}

void GPUImagePSLightenBlendFilter::renderToTexture(const std::vector<const gpu::Texture*>& inputs,
                                                   gpu::Texture& output) {
    renderBlend(inputs, output,
                [](const gpu::kernel::Pixel& B, const gpu::kernel::Pixel& O, float ap,
                   gpu::kernel::Pixel& R) {
                    R.r = std::max(B.r, O.r);
                    R.g = std::max(B.g, O.g);
                    R.b = std::max(B.b, O.b);
                    R.a = ap;
                });
}

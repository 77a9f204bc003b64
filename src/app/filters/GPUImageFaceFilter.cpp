#include "app/filters/GPUImageFaceFilter.h"

#include "app/filters/ZedevazPixels.h"

GPUImageFaceFilter::GPUImageFaceFilter() = default;

void GPUImageFaceFilter::renderToTexture(const std::vector<const gpu::Texture*>& inputs,
                                         gpu::Texture& output) {
    gpu::kernel::map1(*inputs[0], output, [](gpu::kernel::Pixel& p) { zedevaz::skinTone(p); });
}

#include "platform/gpu/GPUImageHistogramFilter.h"

#include <array>
#include <cstring>

#include "platform/gpu/Texture.h"

GPUImageHistogramFilter::GPUImageHistogramFilter(GPUImageHistogramType) {}

void GPUImageHistogramFilter::renderToTexture(const std::vector<const gpu::Texture*>& inputs,
                                              gpu::Texture& output) {
    const gpu::Texture& in = *inputs[0];
    const long pixels = static_cast<long>(in.width()) * in.height();
    const long samples = pixels / 16;
    std::array<int, 256> counts{};
    const std::uint8_t* data = in.data();
    for (long k = 0; k < samples; ++k) {
        const std::uint8_t* p = data + 4 * (k * 15);
        // Integer weights (×10000) keep white at level 255 exactly.
        const int level = (2125 * p[0] + 7154 * p[1] + 721 * p[2]) / 10000;
        int& c = counts[static_cast<std::size_t>(std::min(level, 255))];
        if (c < 255)
            ++c;
    }
    for (int y = 0; y < output.height(); ++y) {
        for (int x = 0; x < 256; ++x) {
            std::uint8_t* d = output.pixel(x, y);
            d[0] = d[1] = d[2] = static_cast<std::uint8_t>(counts[static_cast<std::size_t>(x)]);
            d[3] = 255;
        }
    }
}

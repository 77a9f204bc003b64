#include "app/filters/GPUImageZedevazLowMiddleFilter.h"

#include "app/filters/ZedevazPixels.h"

namespace {

using gpu::kernel::Block;
using gpu::kernel::Pixel;

[[gnu::always_inline]] inline Pixel at(const Block& b, int i) {
    return {b.r[i], b.g[i], b.b[i], b.a[i]};
}
[[gnu::always_inline]] inline void put(Block& b, int i, const Pixel& p) {
    b.r[i] = p.r;
    b.g[i] = p.g;
    b.b[i] = p.b;
    b.a[i] = p.a;
}

// to = remap(from), read back from 8 bits, over the first n pixels of a block.
template <class Remap>
[[gnu::always_inline]] inline void remapped(const Block& from, Block& to, int n, Remap remap) {
    for (int i = 0; i < n; ++i) {
        Pixel p = at(from, i);
        remap(p);
        gpu::blend::level(p);
        put(to, i, p);
    }
}

// base mixed by m with blend(base, overlay), and read back from 8 bits unless it is the last
// step, over the first n pixels of a block.
template <class BlendStep>
[[gnu::always_inline]] inline void step(Block& base, const Block& overlay, int n, BlendStep blend,
                                        float m, bool last = false) {
    for (int i = 0; i < n; ++i) {
        Pixel p = at(base, i);
        zedevaz::blendThenMix(p, at(overlay, i), blend, m);
        if (!last)
            gpu::blend::level(p);
        put(base, i, p);
    }
}

// Each stage runs over a whole block before the next: the stages' loops stay small enough for
// the processor's instruction caches, and the block stays in the data cache between them.
template <int Width>
[[gnu::always_inline]] inline void lookRows(const gpu::kernel::TextureRows& in, gpu::Texture& out,
                                            int y0, int y1) {
    const auto multiply = [](Pixel& B, const Pixel& O) { gpu::blend::multiply(B, O); };
    const auto softLight = [](Pixel& B, const Pixel& O) { gpu::blend::softLight(B, O); };
    const auto screen = [](Pixel& B, const Pixel& O) { gpu::blend::screen(B, O); };
    const int w = out.width();
    auto scratch = gpu::kernel::rowScratch(in, out);
    Block x, z, skin;
    for (int y = y0; y < y1; ++y) {
        const std::uint8_t* s = in.row(y, scratch.data());
        std::uint8_t* d = out.row(y);
        for (int x0 = 0; x0 < w; x0 += gpu::kernel::kBlock) {
            const int n = std::min(gpu::kernel::kBlock, w - x0);
            x.template load<Width>(s + 4 * x0, n);
            remapped(x, z, n, [](Pixel& p) { zedevaz::remap(p); });
            remapped(x, skin, n, [](Pixel& p) { zedevaz::skinTone(p); });
            step(x, z, n, multiply, 0.5f);
            step(x, z, n, multiply, 0.5f);
            step(x, z, n, multiply, 0.5f);
            step(x, z, n, softLight, 0.6f);
            step(x, skin, n, screen, 0.1f);
            step(x, z, n, screen, 0.5f, true);
            x.template store<Width>(d + 4 * x0, n);
        }
    }
}

}  // namespace

GPUImageZedevazLowMiddleFilter::GPUImageZedevazLowMiddleFilter() = default;

void GPUImageZedevazLowMiddleFilter::renderToTexture(const std::vector<const gpu::Texture*>& inputs,
                                                     gpu::Texture& output) {
    const int width = gpu::kernel::floatWidth();
    const gpu::kernel::TextureRows rows(*inputs[0]);
    gpu::KernelPool::shared().parallelRows(output.height(), output.width(), [&](int y0, int y1) {
        gpu::kernel::atFloatWidth(width,
                                  [&]<int Width>() { lookRows<Width>(rows, output, y0, y1); });
    });
}

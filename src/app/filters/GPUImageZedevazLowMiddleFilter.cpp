#include "app/filters/GPUImageZedevazLowMiddleFilter.h"

#include "app/filters/ZedevazPixels.h"
#include "platform/graphics/PixelConversion.h"

namespace {

using gpu::kernel::Block;
using gpu::kernel::Pixel;

// A block's pixel; in an opaque block alpha is the constant 1, which the compiler folds into the
// blends' alpha terms.
template <bool Opaque>
[[gnu::always_inline]] inline Pixel at(const Block& b, int i) {
    return {b.r[i], b.g[i], b.b[i], Opaque ? 1.0f : b.a[i]};
}
// An opaque block's alpha stays 1 through every stage and is never written.
template <bool Opaque>
[[gnu::always_inline]] inline void put(Block& b, int i, const Pixel& p) {
    b.r[i] = p.r;
    b.g[i] = p.g;
    b.b[i] = p.b;
    if (!Opaque)
        b.a[i] = p.a;
}

// to = remap(from), read back from 8 bits, over the first n pixels of a block.
template <bool Opaque, class Remap>
[[gnu::always_inline]] inline void remapped(const Block& from, Block& to, int n, Remap remap) {
    for (int i = 0; i < n; ++i) {
        Pixel p = at<Opaque>(from, i);
        remap(p);
        gpu::blend::level(p);
        put<Opaque>(to, i, p);
    }
}

// base mixed by m with blend(base, overlay), and read back from 8 bits unless it is the last
// step, over the first n pixels of a block.
template <bool Opaque, class BlendStep>
[[gnu::always_inline]] inline void step(Block& base, const Block& overlay, int n, BlendStep blend,
                                        float m, bool last = false) {
    for (int i = 0; i < n; ++i) {
        Pixel p = at<Opaque>(base, i);
        zedevaz::blendThenMix(p, at<Opaque>(overlay, i), blend, m);
        if (!last)
            gpu::blend::level(p);
        put<Opaque>(base, i, p);
    }
}

// The whole look over the first n pixels of block x, into x; z and skin hold the remaps.
//
// In an opaque block (a photo's, nearly always) every alpha along the way is exactly 1: the
// remaps keep it, and each blend's alpha terms with a base of alpha 1 come to exact ones and
// zeros, whatever the overlay's alpha in [0, 1] (a screen of the skin tone: 1 − (1 − a) × 0).
// So the same formulas with alpha the constant 1 give the same bytes, without the alpha channel's
// work, the soft light's division by it, or the skin tone's weight, which only that alpha read.
template <bool Opaque>
[[gnu::always_inline]] inline void look(Block& x, Block& z, Block& skin, int n) {
    const auto multiply = [](Pixel& B, const Pixel& O) { gpu::blend::multiply(B, O); };
    const auto softLight = [](Pixel& B, const Pixel& O) { gpu::blend::softLight(B, O); };
    const auto screen = [](Pixel& B, const Pixel& O) { gpu::blend::screen(B, O); };
    remapped<Opaque>(x, z, n, [](Pixel& p) { zedevaz::remap(p); });
    remapped<Opaque>(x, skin, n, [](Pixel& p) { zedevaz::skinTone(p); });
    step<Opaque>(x, z, n, multiply, 0.5f);
    step<Opaque>(x, z, n, multiply, 0.5f);
    step<Opaque>(x, z, n, multiply, 0.5f);
    step<Opaque>(x, z, n, softLight, 0.6f);
    step<Opaque>(x, skin, n, screen, 0.1f);
    step<Opaque>(x, z, n, screen, 0.5f, true);
}

// Each stage runs over a whole block before the next: the stages' loops stay small enough for
// the processor's instruction caches, and the block stays in the data cache between them.
template <int Width>
[[gnu::always_inline]] inline void lookRows(const gpu::kernel::TextureRows& in, gpu::Texture& out,
                                            int y0, int y1) {
    const int w = out.width();
    auto scratch = gpu::kernel::rowScratch(in, out);
    Block x, z, skin;
    for (int y = y0; y < y1; ++y) {
        const std::uint8_t* s = in.row(y, scratch.data());
        std::uint8_t* d = out.row(y);
        for (int x0 = 0; x0 < w; x0 += gpu::kernel::kBlock) {
            const int n = std::min(gpu::kernel::kBlock, w - x0);
            x.template load<Width>(s + 4 * x0, n);
            if (graphics::PixelConversion::isOpaque(s + 4 * x0, std::size_t(n)))
                look<true>(x, z, skin, n);
            else
                look<false>(x, z, skin, n);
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

#include "app/filters/GPUImageBlendMixFilter.h"

#include "app/filters/ZedevazPixels.h"

namespace {

using gpu::kernel::Pixel;

template <class BlendStep>
void blendThenCombine(const gpu::Texture& base, const gpu::Texture& overlay, gpu::Texture& output,
                      BlendStep blend, GPUImageBlendMixFilter::Combine combine, float m) {
    if (combine == GPUImageBlendMixFilter::Combine::Mix) {
        gpu::kernel::map2(base, overlay, output, [blend, m](Pixel& B, const Pixel& O) {
            zedevaz::blendThenMix(B, O, blend, m);
        });
    } else {
        gpu::kernel::map2(base, overlay, output, [blend](Pixel& B, const Pixel& O) {
            zedevaz::blendThenOver(B, O, blend);
        });
    }
}

}  // namespace

GPUImageBlendMixFilter::GPUImageBlendMixFilter(Blend blend, Combine combine, float mix)
    : blend_(blend), combine_(combine), mix_(mix) {}

void GPUImageBlendMixFilter::renderToTexture(const std::vector<const gpu::Texture*>& inputs,
                                             gpu::Texture& output) {
    const gpu::Texture& base = *inputs[0];
    const gpu::Texture& overlay = *inputs[1];
    switch (blend_) {
        case Blend::Multiply:
            return blendThenCombine(
                base, overlay, output, [](Pixel& B, const Pixel& O) { gpu::blend::multiply(B, O); },
                combine_, mix_);
        case Blend::SoftLight:
            return blendThenCombine(
                base, overlay, output,
                [](Pixel& B, const Pixel& O) { gpu::blend::softLight(B, O); }, combine_, mix_);
        case Blend::Screen:
            return blendThenCombine(
                base, overlay, output, [](Pixel& B, const Pixel& O) { gpu::blend::screen(B, O); },
                combine_, mix_);
    }
}

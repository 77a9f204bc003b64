#include "app/filters/GPUImageZedevazFilter.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>

#include "app/filters/HSVConversion.h"
#include "platform/gpu/Kernel.h"
#include "platform/gpu/Texture.h"

namespace {

// The remap takes no setting, so the filters of a look that remap the same input (up to five
// of them) make the same bytes. The last remap made is remembered, weakly: a filter given the
// very same input texture (the pool wraps a texture anew each time it hands it out, so a
// recycled one does not count) at the same rotation copies it instead of remapping again.
struct LastRemap {
    std::mutex mutex;
    std::weak_ptr<gpu::Texture> input;
    GPUImageRotationMode rotation = kGPUImageNoRotation;
    std::weak_ptr<gpu::Texture> output;
};

LastRemap& lastRemap() {
    // Never destroyed: filters may render while other statics are torn down.
    static auto* last = new LastRemap();
    return *last;
}

}  // namespace

GPUImageZedevazFilter::GPUImageZedevazFilter() : alphaUniform_(uniformIndex("alpha")) {
    setAlpha(1.0f);
}

void GPUImageZedevazFilter::setInputFramebuffer(std::shared_ptr<gpu::Texture> newInputFramebuffer,
                                                int atIndex) {
    if (atIndex == 0 && newInputFramebuffer)
        input_ = newInputFramebuffer;
    GPUImageFilter::setInputFramebuffer(std::move(newInputFramebuffer), atIndex);
}

void GPUImageZedevazFilter::newFrameReadyAtTime(double frameTime, int atIndex) {
    GPUImageFilter::newFrameReadyAtTime(frameTime, atIndex);
    auto input = input_.lock();
    if (atIndex != 0 || !input || !outputFramebuffer_)
        return;
    auto& last = lastRemap();
    std::lock_guard lock(last.mutex);
    last.input = input;
    last.rotation = inputRotation(0);
    last.output = outputFramebuffer_;
}

void GPUImageZedevazFilter::setAlpha(float newValue) {
    alpha_ = newValue;
    setFloat(newValue, alphaUniform_);
}

void GPUImageZedevazFilter::renderToTexture(const std::vector<const gpu::Texture*>& inputs,
                                            gpu::Texture& output) {
    if (const auto input = input_.lock()) {
        std::shared_ptr<gpu::Texture> made;
        {
            auto& last = lastRemap();
            std::lock_guard lock(last.mutex);
            if (last.input.lock() == input && last.rotation == inputRotation(0))
                made = last.output.lock();
        }
        if (made && made.get() != &output && made->width() == output.width() &&
            made->height() == output.height() && !made->isDeferred()) {
            std::memcpy(output.data(), made->data(), output.byteCount());
            return;
        }
    }
    constexpr float va = 0.005f, vb = 0.005f, sa = 1.0f, sb = 1.0f;
    constexpr float sx = 0.05f * sa, sy = 0.2f * sb;
    constexpr float vx = 0.4f * va, vy = 0.5f * vb;
    gpu::kernel::map1(*inputs[0], output, [](gpu::kernel::Pixel& p) {
        const auto hsv = HSVConversion::toHSV(p.r, p.g, p.b);
        const float h = hsv.h;
        float s = hsv.s / 255.0f;
        float v = hsv.v / 255.0f;
        const float bv = (v - 0.1f * va) / (0.2f * vb);
        const float bs = s / (0.1f * sa);
        const float black = gpu::kernel::expFast(-0.5f * (bv * bv + bs * bs));
        const float wv = (v - va) / (0.2f * vb);
        const float ws = (s - 0.1f) / (0.2f * sa);
        const float white = gpu::kernel::expFast(-0.5f * (wv * wv + ws * ws));
        const float sHigh = ((sy - sb) / ((sx - sa) * (sx - sa))) * (s - sa) * (s - sa) + sb;
        const float sLow = (sy / (sx * sx)) * s * s;
        s = s > sx ? sHigh : sLow;
        const float vHigh = ((vy - vb) / ((vx - va) * (vx - va))) * (v - va) * (v - va) + vb;
        const float vLow = (vy / (vx * vx)) * v * v;
        v = v > vx ? vHigh : vLow;
        s = s * (1.0f - white) * (1.0f - black);
        const float tripled = 3.0f * s;
        // Tripled for hues in (100, 220) with v above 0.9 va and s below 0.1 sa.
        float k = h > 100.0f ? 1.0f : 0.0f;
        k = h < 220.0f ? k : 0.0f;
        k = v > 0.9f * va ? k : 0.0f;
        k = s < 0.1f * sa ? k : 0.0f;
        s = k > 0.0f ? tripled : s;
        v = (-vb / (va * va)) * (v - va) * (v - va) + vb;
        HSVConversion::toRGB(h, 255.0f * s, 255.0f * v, p);
    });
}

#include "app/filters/GPUImageZedevazFilter.h"

#include <cstring>
#include <memory>
#include <mutex>

#include "app/filters/ZedevazPixels.h"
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
    gpu::kernel::map1(*inputs[0], output, [](gpu::kernel::Pixel& p) { zedevaz::remap(p); });
}

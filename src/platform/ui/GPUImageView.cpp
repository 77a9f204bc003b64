#include "platform/ui/GPUImageView.h"

#include <vector>

#include "platform/foundation/Dispatch.h"
#include "platform/gpu/Texture.h"

namespace ui {

GPUImageView::GPUImageView() : GPUImageView(Rect{}) {}

GPUImageView::GPUImageView(const Rect& frame) : ImageView(frame) {
    setContentMode(ContentMode::ScaleAspectFit);
}

void GPUImageView::setInputFramebuffer(std::shared_ptr<gpu::Texture> newInputFramebuffer, int) {
    if (newInputFramebuffer)
        input_ = std::move(newInputFramebuffer);
}

void GPUImageView::newFrameReadyAtTime(double, int) {
    if (!input_)
        return;
    input_->resolve();
    std::vector<std::uint8_t> pixels(input_->data(), input_->data() + input_->byteCount());
    graphics::Image frame(input_->width(), input_->height(), std::move(pixels));
    // The next frame may replace the texture's pixels; the copy travels to the main thread.
    std::weak_ptr<GPUImageView> weak = self<GPUImageView>();
    foundation::dispatch::main([weak, frame = std::move(frame)] {
        if (auto view = weak.lock())
            view->setImage(frame);
    });
}

}  // namespace ui

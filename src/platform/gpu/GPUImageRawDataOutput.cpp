#include "platform/gpu/GPUImageRawDataOutput.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/gpu/GPUImageContext.h"
#include "platform/gpu/Texture.h"
#include "platform/gpu/TextureOps.h"

GPUImageRawDataOutput::GPUImageRawDataOutput(gpu::Size newImageSize, bool resultsInBGRAFormat)
    : width_(std::max(1, static_cast<int>(std::lround(newImageSize.width)))),
      height_(std::max(1, static_cast<int>(std::lround(newImageSize.height)))),
      bgra_(resultsInBGRAFormat),
      bytes_(static_cast<std::size_t>(width_) * height_ * 4) {}

void GPUImageRawDataOutput::setNewFrameAvailableBlock(std::function<void()> block) {
    GPUImageContext::runSynchronouslyOnVideoProcessingQueue(
        [&] { newFrameAvailableBlock_ = std::move(block); });
}

void GPUImageRawDataOutput::setInputFramebuffer(std::shared_ptr<gpu::Texture> newInputFramebuffer,
                                                int atIndex) {
    if (newInputFramebuffer)
        input_ = std::move(newInputFramebuffer);
}

void GPUImageRawDataOutput::newFrameReadyAtTime(double frameTime, int atIndex) {
    if (!input_)
        return;
    input_->resolve();
    auto frame = gpu::TextureOps::resampled(input_, width_, height_);
    std::memcpy(bytes_.data(), frame->data(), bytes_.size());
    if (bgra_) {
        for (std::size_t i = 0; i < bytes_.size(); i += 4)
            std::swap(bytes_[i], bytes_[i + 2]);
    }
    if (newFrameAvailableBlock_) {
        auto block = newFrameAvailableBlock_;
        block();
    }
}

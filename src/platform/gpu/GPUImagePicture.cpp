#include "platform/gpu/GPUImagePicture.h"

#include "platform/gpu/GPUImageContext.h"
#include "platform/gpu/KernelPool.h"
#include "platform/gpu/Texture.h"
#include "platform/gpu/TextureOps.h"
#include "platform/gpu/TexturePool.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/PixelConversion.h"

namespace {

// Straight → premultiplied, rows shared out over the kernel threads.
void premultiplyRows(const std::uint8_t* source, gpu::Texture& texture) {
    const int w = texture.width();
    gpu::KernelPool::shared().parallelRows(texture.height(), w / 4, [&](int y0, int y1) {
        const std::size_t offset = texture.stride() * std::size_t(y0);
        graphics::PixelConversion::premultiply(source + offset, texture.data() + offset,
                                               std::size_t(w) * std::size_t(y1 - y0));
    });
}

}  // namespace

GPUImagePicture::GPUImagePicture(const graphics::Image& newImageSource, bool smoothlyScaleOutput) {
    if (newImageSource.empty())
        return;
    auto texture =
        gpu::TexturePool::shared().acquire(newImageSource.width(), newImageSource.height());
    // Rounded premultiplication, as a bitmap context stores it.
    premultiplyRows(newImageSource.data(), *texture);
    setTexture(std::move(texture), smoothlyScaleOutput);
}

GPUImagePicture::GPUImagePicture(graphics::Image&& newImageSource, bool smoothlyScaleOutput) {
    if (newImageSource.empty())
        return;
    const int w = newImageSource.width();
    const int h = newImageSource.height();
    auto texture = std::make_shared<gpu::Texture>(w, h, newImageSource.releasePixels());
    premultiplyRows(texture->data(), *texture);
    setTexture(std::move(texture), smoothlyScaleOutput);
}

void GPUImagePicture::setTexture(std::shared_ptr<gpu::Texture> texture, bool smoothlyScaleOutput) {
    pixelSize_ = {double(texture->width()), double(texture->height())};
    if (smoothlyScaleOutput)
        gpu::TextureOps::generateMipmaps(*texture);
    outputFramebuffer_ = std::move(texture);
}

GPUImagePicture::GPUImagePicture(std::shared_ptr<gpu::Texture> texture) {
    if (!texture)
        return;
    pixelSize_ = {double(texture->width()), double(texture->height())};
    outputFramebuffer_ = std::move(texture);
}

GPUImagePicture::~GPUImagePicture() = default;

void GPUImagePicture::processImage() {
    auto self = weak_from_this().lock();
    auto work = [this, self] {
        hasProcessedImage_ = true;
        notifyTargets(outputFramebuffer_, kGPUImageIndefiniteTime);
    };
    if (self) {
        GPUImageContext::runAsynchronouslyOnVideoProcessingQueue(work);
    } else {
        // Not owned by a shared pointer: nothing could keep it alive for later.
        GPUImageContext::runSynchronouslyOnVideoProcessingQueue(work);
    }
}

void GPUImagePicture::addTarget(const std::shared_ptr<GPUImageInput>& newTarget,
                                int atTextureLocation) {
    GPUImageOutput::addTarget(newTarget, atTextureLocation);
    if (!newTarget)
        return;
    GPUImageContext::runSynchronouslyOnVideoProcessingQueue([&] {
        if (hasProcessedImage_ && outputFramebuffer_) {
            deliver({newTarget, atTextureLocation}, outputFramebuffer_, kGPUImageIndefiniteTime);
        }
    });
}

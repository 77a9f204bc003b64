#include "platform/gpu/GPUImagePicture.h"

#include <cstring>

#include "platform/gpu/GPUImageContext.h"
#include "platform/gpu/Texture.h"
#include "platform/gpu/TextureOps.h"
#include "platform/graphics/Image.h"

GPUImagePicture::GPUImagePicture(const graphics::Image& newImageSource, bool smoothlyScaleOutput) {
    if (newImageSource.empty())
        return;
    pixelSize_ = {double(newImageSource.width()), double(newImageSource.height())};
    auto texture = std::make_shared<gpu::Texture>(newImageSource.width(), newImageSource.height());
    const std::uint8_t* s = newImageSource.data();
    std::uint8_t* d = texture->data();
    const std::size_t count = texture->byteCount();
    for (std::size_t i = 0; i < count; i += 4) {
        const unsigned a = s[i + 3];
        // Rounded premultiplication, as a bitmap context stores it.
        d[i] = static_cast<std::uint8_t>((s[i] * a + 127) / 255);
        d[i + 1] = static_cast<std::uint8_t>((s[i + 1] * a + 127) / 255);
        d[i + 2] = static_cast<std::uint8_t>((s[i + 2] * a + 127) / 255);
        d[i + 3] = static_cast<std::uint8_t>(a);
    }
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

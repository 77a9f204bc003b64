#include "platform/gpu/GPUImageOutput.h"

#include <algorithm>
#include <cstring>

#include "platform/gpu/GPUImageContext.h"
#include "platform/gpu/Texture.h"
#include "platform/graphics/Image.h"

GPUImageOutput::GPUImageOutput() = default;
GPUImageOutput::~GPUImageOutput() = default;

void GPUImageOutput::addTarget(const std::shared_ptr<GPUImageInput>& newTarget) {
    if (!newTarget)
        return;
    int location = 0;
    GPUImageContext::runSynchronouslyOnVideoProcessingQueue(
        [&] { location = newTarget->nextAvailableTextureIndex(); });
    addTarget(newTarget, location);
}

void GPUImageOutput::addTarget(const std::shared_ptr<GPUImageInput>& newTarget,
                               int atTextureLocation) {
    if (!newTarget)
        return;
    GPUImageContext::runSynchronouslyOnVideoProcessingQueue([&] {
        for (const auto& t : targets_) {
            if (t.input == newTarget)
                return;
        }
        targets_.push_back({newTarget, atTextureLocation});
        newTarget->setInputFramebuffer(outputFramebuffer_, atTextureLocation);
    });
}

void GPUImageOutput::removeTarget(const std::shared_ptr<GPUImageInput>& targetToRemove) {
    GPUImageContext::runSynchronouslyOnVideoProcessingQueue([&] {
        std::erase_if(targets_, [&](const Target& t) { return t.input == targetToRemove; });
    });
}

void GPUImageOutput::removeAllTargets() {
    std::vector<Target> old;
    GPUImageContext::runSynchronouslyOnVideoProcessingQueue([&] { old.swap(targets_); });
}

std::vector<std::shared_ptr<GPUImageInput>> GPUImageOutput::targets() {
    std::vector<std::shared_ptr<GPUImageInput>> result;
    GPUImageContext::runSynchronouslyOnVideoProcessingQueue([&] {
        for (const auto& t : targets_)
            result.push_back(t.input);
    });
    return result;
}

void GPUImageOutput::useNextFrameForImageCapture() {}

std::shared_ptr<gpu::Texture> GPUImageOutput::framebufferForOutput() {
    if (outputFramebuffer_)
        outputFramebuffer_->resolve();
    return outputFramebuffer_;
}

std::shared_ptr<gpu::Texture> GPUImageOutput::lastOutputTexture() {
    return outputFramebuffer_;
}

graphics::Image GPUImageOutput::imageFromCurrentFramebuffer() {
    graphics::Image image;
    GPUImageContext::runSynchronouslyOnVideoProcessingQueue([&] {
        const auto texture = lastOutputTexture();
        if (!texture)
            return;
        // Pending tables are applied on the way into the picture: no pass over the texture.
        image = graphics::Image::uninitialised(texture->width(), texture->height());
        texture->readPixels(image.data());
    });
    return image;
}

graphics::Image GPUImageOutput::imageFromCurrentlyProcessedOutput() {
    return imageFromCurrentFramebuffer();
}

graphics::Image GPUImageOutput::newCGImageFromCurrentlyProcessedOutput() {
    return imageFromCurrentFramebuffer();
}

void GPUImageOutput::deliver(const Target& target, const std::shared_ptr<gpu::Texture>& texture,
                             double frameTime) {
    target.input->setInputSize({double(texture->width()), double(texture->height())},
                               target.textureIndex);
    target.input->setInputFramebuffer(texture, target.textureIndex);
    target.input->newFrameReadyAtTime(frameTime, target.textureIndex);
}

void GPUImageOutput::notifyTargets(const std::shared_ptr<gpu::Texture>& texture, double frameTime) {
    if (!texture)
        return;
    // A copy: a target may attach or detach targets while it renders.
    auto targets = targets_;
    for (const auto& t : targets)
        deliver(t, texture, frameTime);
}

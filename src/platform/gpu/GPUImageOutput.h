#pragma once

#include <memory>
#include <vector>

#include "platform/gpu/GPUImageInput.h"
#include "platform/gpu/GPUImageTypes.h"

namespace graphics {
class Image;
}
namespace gpu {
class Texture;
}

// A source of frames: it keeps its targets (each at a texture location) and its last output,
// which can be read back. Targets are held strongly.
class GPUImageOutput : public std::enable_shared_from_this<GPUImageOutput> {
  public:
    GPUImageOutput();
    virtual ~GPUImageOutput();
    GPUImageOutput(const GPUImageOutput&) = delete;
    GPUImageOutput& operator=(const GPUImageOutput&) = delete;

    // Attaches at the target's next free input.
    void addTarget(const std::shared_ptr<GPUImageInput>& newTarget);
    virtual void addTarget(const std::shared_ptr<GPUImageInput>& newTarget, int atTextureLocation);
    virtual void removeTarget(const std::shared_ptr<GPUImageInput>& targetToRemove);
    virtual void removeAllTargets();
    virtual std::vector<std::shared_ptr<GPUImageInput>> targets();

    // Outputs always keep their last frame, so this only states the intent.
    virtual void useNextFrameForImageCapture();

    // The last frame as an image (straight RGBA, up orientation). Waits for the work queued
    // before it on the processing queue, so a read after processImage sees the whole chain.
    // Empty when no frame was rendered.
    graphics::Image imageFromCurrentFramebuffer();
    graphics::Image imageFromCurrentlyProcessedOutput();
    graphics::Image newCGImageFromCurrentlyProcessedOutput();

    // The last output texture, its pixels made if they were deferred (processing queue only).
    virtual std::shared_ptr<gpu::Texture> framebufferForOutput();
    // The same texture as it stands, its tables possibly still pending (processing queue only).
    virtual std::shared_ptr<gpu::Texture> lastOutputTexture();

  protected:
    struct Target {
        std::shared_ptr<GPUImageInput> input;
        int textureIndex = 0;
    };

    // Hands a frame to every target (processing queue only).
    void notifyTargets(const std::shared_ptr<gpu::Texture>& texture, double frameTime);
    static void deliver(const Target& target, const std::shared_ptr<gpu::Texture>& texture,
                        double frameTime);

    std::vector<Target> targets_;
    std::shared_ptr<gpu::Texture> outputFramebuffer_;
};

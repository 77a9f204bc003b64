#pragma once

#include <memory>

#include "platform/gpu/GPUImageTypes.h"

namespace gpu {
class Texture;
}

// Something a pipeline stage can deliver frames to. Every call arrives on the processing
// queue: first the size, then the texture, then the frame notice.
class GPUImageInput {
  public:
    virtual ~GPUImageInput() = default;

    virtual void newFrameReadyAtTime(double frameTime, int atIndex) = 0;
    // Also called with no texture when a source is attached, which claims the input.
    virtual void setInputFramebuffer(std::shared_ptr<gpu::Texture> newInputFramebuffer,
                                     int atIndex) = 0;
    // The input a source attached without a location takes.
    virtual int nextAvailableTextureIndex() = 0;
    virtual void setInputSize(gpu::Size newSize, int atIndex) = 0;
    virtual void setInputRotation(GPUImageRotationMode newInputRotation, int atIndex) = 0;
};

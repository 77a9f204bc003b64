#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/gpu/GPUImageInput.h"

// Reads frames back as raw bytes of a fixed size (the frame drawn at that size), RGBA or
// BGRA, and calls the new-frame block on the processing queue.
class GPUImageRawDataOutput : public GPUImageInput {
  public:
    GPUImageRawDataOutput(gpu::Size newImageSize, bool resultsInBGRAFormat);

    void setNewFrameAvailableBlock(std::function<void()> block);
    // The bytes of the last frame (valid until the next frame).
    const std::uint8_t* rawBytesForImage() const { return bytes_.data(); }
    std::size_t bytesPerRowInOutput() const { return static_cast<std::size_t>(width_) * 4; }
    gpu::Size imageSize() const { return {double(width_), double(height_)}; }

    void newFrameReadyAtTime(double frameTime, int atIndex) override;
    void setInputFramebuffer(std::shared_ptr<gpu::Texture> newInputFramebuffer,
                             int atIndex) override;
    int nextAvailableTextureIndex() override { return 0; }
    void setInputSize(gpu::Size newSize, int atIndex) override {}
    void setInputRotation(GPUImageRotationMode newInputRotation, int atIndex) override {}

  private:
    int width_;
    int height_;
    bool bgra_;
    std::shared_ptr<gpu::Texture> input_;
    std::vector<std::uint8_t> bytes_;
    std::function<void()> newFrameAvailableBlock_;
};

#pragma once

#include "platform/gpu/GPUImageOutput.h"

namespace graphics {
class Image;
}
namespace gpu {
class Texture;
}

// A still image as a pipeline source. processImage renders it once (on the processing queue)
// and hands it to the targets; a target attached after that gets the frame at once, so the
// order of processing and attaching does not matter. With smooth scaling the texture carries
// mipmaps, so that a target drawing it smaller averages instead of skipping texels.
//
// The texture holds premultiplied colour, as a picture drawn through a bitmap context does;
// blends that take an overlay "as premultiplied" rely on it.
class GPUImagePicture : public GPUImageOutput {
  public:
    explicit GPUImagePicture(const graphics::Image& newImageSource,
                             bool smoothlyScaleOutput = false);
    // Takes the image's pixels over: they are premultiplied where they lie, with no copy.
    explicit GPUImagePicture(graphics::Image&& newImageSource, bool smoothlyScaleOutput = false);
    // Shares a texture prepared earlier (premultiplied, with mipmaps when it is to scale
    // smoothly), for pictures drawn again and again; nobody may change it afterwards.
    explicit GPUImagePicture(std::shared_ptr<gpu::Texture> texture);
    ~GPUImagePicture() override;

    void processImage();
    gpu::Size outputImageSize() const { return pixelSize_; }

    using GPUImageOutput::addTarget;
    void addTarget(const std::shared_ptr<GPUImageInput>& newTarget, int atTextureLocation) override;

  private:
    void setTexture(std::shared_ptr<gpu::Texture> texture, bool smoothlyScaleOutput);

    gpu::Size pixelSize_;
    bool hasProcessedImage_ = false;
};

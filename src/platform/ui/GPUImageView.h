#pragma once

#include <memory>

#include "platform/gpu/GPUImageInput.h"
#include "platform/ui/ImageView.h"

namespace gpu {
class Texture;
}

namespace ui {

// The end of a GPU pipeline on screen: each frame delivered to it becomes the picture it
// draws, placed by its content mode (aspect fit unless changed). Frames arrive on the
// processing queue; the picture changes on the main thread.
class GPUImageView : public ImageView, public GPUImageInput {
  public:
    GPUImageView();
    explicit GPUImageView(const Rect& frame);

    void newFrameReadyAtTime(double frameTime, int atIndex) override;
    void setInputFramebuffer(std::shared_ptr<gpu::Texture> newInputFramebuffer,
                             int atIndex) override;
    int nextAvailableTextureIndex() override { return 0; }
    void setInputSize(gpu::Size newSize, int atIndex) override {}
    void setInputRotation(GPUImageRotationMode newInputRotation, int atIndex) override {}

  private:
    // Touched on the processing queue only.
    std::shared_ptr<gpu::Texture> input_;
};

}  // namespace ui

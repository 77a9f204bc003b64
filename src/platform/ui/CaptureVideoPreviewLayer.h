#pragma once

#include <cstdint>
#include <memory>

#include "platform/ui/ImageView.h"

namespace media {
class CaptureSession;
}

namespace ui {

// How the camera's picture fills the layer.
enum class LayerVideoGravity { Resize, ResizeAspect, ResizeAspectFill };

// The live picture of a capture session: it shows the session's newest frame, and while
// the session runs the session takes one every 1/30 s. A zoom is a transform of the
// layer (layer().setAffineTransform), turning about its centre.
class CaptureVideoPreviewLayer : public ImageView {
  public:
    static constexpr double kFrameInterval = 1.0 / 30.0;

    static std::shared_ptr<CaptureVideoPreviewLayer> layerWithSession(
        const std::shared_ptr<media::CaptureSession>& session);
    ~CaptureVideoPreviewLayer() override;

    const std::shared_ptr<media::CaptureSession>& session() const { return session_; }
    LayerVideoGravity videoGravity() const { return gravity_; }
    void setVideoGravity(LayerVideoGravity gravity);
    // Frames shown so far.
    std::uint64_t framesShown() const { return framesShown_; }

  private:
    CaptureVideoPreviewLayer() = default;
    void showFrame(const graphics::Image& frame);

    std::shared_ptr<media::CaptureSession> session_;
    std::uint64_t token_ = 0;
    LayerVideoGravity gravity_ = LayerVideoGravity::ResizeAspect;
    std::uint64_t framesShown_ = 0;
};

}  // namespace ui

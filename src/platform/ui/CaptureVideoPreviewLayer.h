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
// Which way up the sensor's picture is shown (the sensor reads in landscape right).
enum class CaptureVideoOrientation {
    Portrait = 1,
    PortraitUpsideDown,
    LandscapeRight,
    LandscapeLeft
};

// The live picture of a capture session: it shows the session's newest frame, and while
// the session runs the session takes one every 1/30 s. Frames are turned upright for the
// orientation (portrait unless set) and mirrored for a front camera, as a mirror shows the
// person taking the picture. A zoom is a transform of the layer
// (layer().setAffineTransform), turning about its centre.
class CaptureVideoPreviewLayer : public ImageView {
  public:
    static constexpr double kFrameInterval = 1.0 / 30.0;

    static std::shared_ptr<CaptureVideoPreviewLayer> layerWithSession(
        const std::shared_ptr<media::CaptureSession>& session);
    ~CaptureVideoPreviewLayer() override;

    const std::shared_ptr<media::CaptureSession>& session() const { return session_; }
    LayerVideoGravity videoGravity() const { return gravity_; }
    void setVideoGravity(LayerVideoGravity gravity);
    CaptureVideoOrientation videoOrientation() const { return orientation_; }
    void setVideoOrientation(CaptureVideoOrientation orientation) { orientation_ = orientation; }
    // Frames shown so far.
    std::uint64_t framesShown() const { return framesShown_; }

  private:
    CaptureVideoPreviewLayer() = default;
    void showFrame(const graphics::Image& frame);

    std::shared_ptr<media::CaptureSession> session_;
    std::uint64_t token_ = 0;
    LayerVideoGravity gravity_ = LayerVideoGravity::ResizeAspect;
    CaptureVideoOrientation orientation_ = CaptureVideoOrientation::Portrait;
    std::uint64_t framesShown_ = 0;
    // The frame shown before the current one, whose buffer takes the next.
    graphics::Image spare_;
};

}  // namespace ui

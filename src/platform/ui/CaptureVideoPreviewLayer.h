#pragma once

#include <cstdint>
#include <memory>
#include <utility>

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/PreviewResampler.h"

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
//
// The picture shown is the part of the frame the gravity shows, reduced to the pixels the
// layer covers on the screen (its bounds at the screen's scale, zoomed by its transforms), so
// that drawing it copies pixels rather than scaling them. It is never made larger than the
// frame's pixels nor reduced beyond half of them: the drawing does the rest. A layer of no
// size shows the whole frame. The picture's size in points is that of the part shown where
// the gravity places it (the whole frame's for a layer of no size), so the content mode
// places it. A change of the screen's scale (the window's) makes the picture again.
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
    void setVideoOrientation(CaptureVideoOrientation orientation);
    // Frames shown so far.
    std::uint64_t framesShown() const { return framesShown_; }

    void layoutSubviews() override;

  private:
    CaptureVideoPreviewLayer() = default;
    void showFrame(const graphics::Image& frame);
    // Shows `frame` resampled to `shape`, a picture of `scale` pixels per point.
    void present(const graphics::Image& frame, const PreviewResampler::Shape& shape, double scale);
    // Shows the newest frame again when what it would look like has changed.
    void refresh();

    std::shared_ptr<media::CaptureSession> session_;
    std::uint64_t token_ = 0;
    foundation::NotificationCenter::Observation scaleChanges_;
    LayerVideoGravity gravity_ = LayerVideoGravity::ResizeAspect;
    CaptureVideoOrientation orientation_ = CaptureVideoOrientation::Portrait;
    std::uint64_t framesShown_ = 0;
    // The rows of a picture of `height` rows that show on the window, from the first up to
    // the end.
    std::pair<int, int> shownRows(int height) const;

    // The frame shown before the current one, whose buffer takes the next, and the shapes the
    // two were made for (of a frame shown as it came, none).
    graphics::Image spare_;
    PreviewResampler::Shape spareShape_;
    PreviewResampler::Shape shownShape_;
    PreviewResampler resampler_;
    // What the picture shown was made for: the resampler's shape, or none for a frame shown
    // as it came; and the picture's scale.
    PreviewResampler::Shape shown_;
    double shownScale_ = 0;
};

}  // namespace ui

#include "platform/ui/CaptureVideoPreviewLayer.h"

#include <cstddef>
#include <cstring>

#include "platform/media/CaptureDevice.h"
#include "platform/media/CaptureSession.h"

namespace ui {
namespace {

// The frame as the layer shows it: turned for the orientation, then mirrored left to right.
graphics::Image upright(const graphics::Image& frame, CaptureVideoOrientation orientation,
                        bool mirrored) {
    const int w = frame.width(), h = frame.height();
    const bool swaps = orientation == CaptureVideoOrientation::Portrait ||
                       orientation == CaptureVideoOrientation::PortraitUpsideDown;
    if (!swaps && orientation == CaptureVideoOrientation::LandscapeRight && !mirrored)
        return frame;
    const int ow = swaps ? h : w, oh = swaps ? w : h;
    // Every pixel is written below. Along an output row the source pixel moves by a fixed
    // step (a row up or down for a quarter turn, a pixel left or right otherwise), so each
    // row is a strided copy of whole pixels.
    auto out = graphics::Image::uninitialised(ow, oh, frame.scale());
    const std::uint8_t* source = frame.data();
    for (int y = 0; y < oh; ++y) {
        // The source pixel of the output's (sx0, y) is base + step * sx0, in pixels.
        std::ptrdiff_t base = 0, step = 1;
        switch (orientation) {
            case CaptureVideoOrientation::Portrait:  // a quarter turn clockwise
                base = std::ptrdiff_t(h - 1) * w + y, step = -std::ptrdiff_t(w);
                break;
            case CaptureVideoOrientation::PortraitUpsideDown:
                base = w - 1 - y, step = w;
                break;
            case CaptureVideoOrientation::LandscapeLeft:
                base = std::ptrdiff_t(h - 1 - y) * w + w - 1, step = -1;
                break;
            case CaptureVideoOrientation::LandscapeRight:
                base = std::ptrdiff_t(y) * w, step = 1;
                break;
        }
        // The mirror reads the row from its other end.
        std::ptrdiff_t at = mirrored ? base + step * (ow - 1) : base;
        const std::ptrdiff_t move = mirrored ? -step : step;
        std::uint8_t* row = out.pixel(0, y);
        for (int x = 0; x < ow; ++x, at += move)
            std::memcpy(row + std::size_t(x) * 4, source + at * 4, 4);
    }
    return out;
}

}  // namespace

std::shared_ptr<CaptureVideoPreviewLayer> CaptureVideoPreviewLayer::layerWithSession(
    const std::shared_ptr<media::CaptureSession>& session) {
    auto layer = std::shared_ptr<CaptureVideoPreviewLayer>(new CaptureVideoPreviewLayer());
    layer->setVideoGravity(LayerVideoGravity::ResizeAspect);
    layer->session_ = session;
    if (!session)
        return layer;
    session->setFrameInterval(kFrameInterval);
    std::weak_ptr<CaptureVideoPreviewLayer> weak = layer;
    layer->token_ = session->addFrameObserver([weak](const graphics::Image& frame) {
        if (auto self = weak.lock())
            self->showFrame(frame);
    });
    if (!session->latestFrame().empty())
        layer->showFrame(session->latestFrame());
    return layer;
}

CaptureVideoPreviewLayer::~CaptureVideoPreviewLayer() {
    if (session_)
        session_->removeFrameObserver(token_);
}

void CaptureVideoPreviewLayer::setVideoGravity(LayerVideoGravity gravity) {
    gravity_ = gravity;
    switch (gravity) {
        case LayerVideoGravity::Resize:
            setContentMode(ContentMode::ScaleToFill);
            break;
        case LayerVideoGravity::ResizeAspect:
            setContentMode(ContentMode::ScaleAspectFit);
            break;
        case LayerVideoGravity::ResizeAspectFill:
            setContentMode(ContentMode::ScaleAspectFill);
            break;
    }
}

void CaptureVideoPreviewLayer::showFrame(const graphics::Image& frame) {
    const auto& input = session_ ? session_->input() : nullptr;
    const bool front = input && input->position() == media::CaptureDevicePosition::Front;
    setImage(upright(frame, orientation_, front));
    ++framesShown_;
}

}  // namespace ui

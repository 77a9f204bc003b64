#include "platform/ui/CaptureVideoPreviewLayer.h"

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
    // Every pixel is written below.
    auto out = graphics::Image::uninitialised(ow, oh, frame.scale());
    for (int y = 0; y < oh; ++y) {
        std::uint8_t* row = out.pixel(0, y);
        for (int x = 0; x < ow; ++x) {
            const int sx0 = mirrored ? ow - 1 - x : x;
            int sx = sx0, sy = y;
            switch (orientation) {
                case CaptureVideoOrientation::Portrait:  // a quarter turn clockwise
                    sx = y, sy = h - 1 - sx0;
                    break;
                case CaptureVideoOrientation::PortraitUpsideDown:
                    sx = w - 1 - y, sy = sx0;
                    break;
                case CaptureVideoOrientation::LandscapeLeft:
                    sx = w - 1 - sx0, sy = h - 1 - y;
                    break;
                case CaptureVideoOrientation::LandscapeRight:
                    break;
            }
            const std::uint8_t* p = frame.pixel(sx, sy);
            row[x * 4 + 0] = p[0];
            row[x * 4 + 1] = p[1];
            row[x * 4 + 2] = p[2];
            row[x * 4 + 3] = p[3];
        }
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

#include "platform/ui/CaptureVideoPreviewLayer.h"

#include "platform/media/CaptureSession.h"

namespace ui {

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
    setImage(frame);
    ++framesShown_;
}

}  // namespace ui

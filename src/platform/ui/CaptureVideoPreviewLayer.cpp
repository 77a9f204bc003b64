#include "platform/ui/CaptureVideoPreviewLayer.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/media/CaptureDevice.h"
#include "platform/media/CaptureSession.h"
#include "platform/ui/Screen.h"

namespace ui {
namespace {

// How a frame is shown: which frame axis each of the picture's walks, and the part of the
// upright frame shown at what size. `scale` is the picture's pixels per point.
struct Placement {
    PreviewResampler::Shape shape;
    double scale = 1;
};

// `pixels` is the layer's size in the pixels it covers on the screen (zoomed too).
Placement placementFor(const graphics::Image& frame, CaptureVideoOrientation orientation,
                       bool mirrored, LayerVideoGravity gravity, Size bounds, Size pixels) {
    Placement p;
    auto& s = p.shape;
    s.frameWidth = frame.width();
    s.frameHeight = frame.height();
    switch (orientation) {
        case CaptureVideoOrientation::Portrait:  // a quarter turn clockwise
            s.turned = true, s.reverseAcross = true;
            break;
        case CaptureVideoOrientation::PortraitUpsideDown:
            s.turned = true, s.reverseDown = true;
            break;
        case CaptureVideoOrientation::LandscapeLeft:
            s.reverseAcross = true, s.reverseDown = true;
            break;
        case CaptureVideoOrientation::LandscapeRight:
            break;
    }
    // The mirror reads each row from its other end.
    s.reverseAcross = s.reverseAcross != mirrored;
    const double width = s.turned ? frame.height() : frame.width();
    const double height = s.turned ? frame.width() : frame.height();
    s.regionWidth = width, s.regionHeight = height;
    s.outputWidth = int(width), s.outputHeight = int(height);
    p.scale = frame.scale();
    if (!(pixels.width >= 1 && pixels.height >= 1 && pixels.width < 1e9 && pixels.height < 1e9))
        return p;
    double wide = pixels.width, high = pixels.height;
    switch (gravity) {
        case LayerVideoGravity::Resize:
            break;
        case LayerVideoGravity::ResizeAspect: {
            const double k = std::min(wide / width, high / height);
            wide = width * k, high = height * k;
            break;
        }
        case LayerVideoGravity::ResizeAspectFill: {
            const double k = std::max(wide / width, high / height);
            s.regionWidth = wide / k, s.regionHeight = high / k;
            break;
        }
    }
    // Per axis, how many frame pixels go to a picture pixel. Enlarging is left to the drawing
    // (the picture is the part of the frame shown, pixel for pixel), and so is reducing beyond
    // half: a bilinear sample reads two frame pixels a side, and would skip the others.
    auto made = [](double region, double shown) {
        const double reduction = region / shown;
        if (reduction <= 1)
            return std::max(1.0, std::round(region));
        return std::max(1.0, std::round(shown * std::max(1.0, reduction / 2)));
    };
    wide = made(s.regionWidth, wide), high = made(s.regionHeight, high);
    // Copied pixel for pixel, the part shown starts on a whole pixel.
    if (wide == std::round(s.regionWidth) && high == std::round(s.regionHeight))
        s.regionWidth = wide, s.regionHeight = high;
    s.regionX = (width - s.regionWidth) / 2, s.regionY = (height - s.regionHeight) / 2;
    if (s.regionWidth == wide && s.regionHeight == high)
        s.regionX = std::floor(s.regionX), s.regionY = std::floor(s.regionY);
    s.outputWidth = int(wide), s.outputHeight = int(high);
    p.scale = wide / bounds.width;
    return p;
}

// The layer's size in the pixels it covers: its bounds at the screen's scale, zoomed by the
// transforms it is drawn with.
Size coveredPixels(const View& view) {
    auto zoom = [](const AffineTransform& t) { return std::sqrt(std::abs(t.a * t.d - t.b * t.c)); };
    const double scale = Screen::mainScreen().scale() * zoom(view.transform()) *
                         zoom(view.layer().affineTransform());
    return {view.bounds().size.width * scale, view.bounds().size.height * scale};
}

// How a layer of `session` shows `frame` now: mirrored for a front camera, at the pixels it
// covers.
Placement placementOf(const graphics::Image& frame, const media::CaptureSession* session,
                      CaptureVideoOrientation orientation, LayerVideoGravity gravity,
                      const View& layer) {
    const auto& input = session ? session->input() : nullptr;
    const bool front = input && input->position() == media::CaptureDevicePosition::Front;
    return placementFor(frame, orientation, front, gravity, layer.bounds().size,
                        coveredPixels(layer));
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
    layer->scaleChanges_ = foundation::NotificationCenter::defaultCenter().observe(
        UIScreenModeDidChangeNotification, nullptr, [weak](const foundation::Notification&) {
            if (auto self = weak.lock())
                self->refresh();
        });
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
    refresh();
}

void CaptureVideoPreviewLayer::setVideoOrientation(CaptureVideoOrientation orientation) {
    orientation_ = orientation;
    refresh();
}

void CaptureVideoPreviewLayer::layoutSubviews() {
    ImageView::layoutSubviews();
    refresh();
}

void CaptureVideoPreviewLayer::refresh() {
    if (!session_ || session_->latestFrame().empty() || image().empty())
        return;
    const graphics::Image& frame = session_->latestFrame();
    const Placement placement = placementOf(frame, session_.get(), orientation_, gravity_, *this);
    if (placement.shape != shown_ || placement.scale != shownScale_)
        present(frame, placement.shape, placement.scale);
}

void CaptureVideoPreviewLayer::showFrame(const graphics::Image& frame) {
    if (frame.empty()) {
        spare_ = exchangeImage(frame);
    } else {
        const Placement placement =
            placementOf(frame, session_.get(), orientation_, gravity_, *this);
        present(frame, placement.shape, placement.scale);
    }
    ++framesShown_;
}

void CaptureVideoPreviewLayer::present(const graphics::Image& frame,
                                       const PreviewResampler::Shape& shape, double scale) {
    shown_ = shape;
    shownScale_ = scale;
    // A frame shown as it comes needs no picture of its own.
    if (!shape.turned && !shape.reverseAcross && !shape.reverseDown &&
        shape.outputWidth == frame.width() && shape.outputHeight == frame.height() &&
        shape.regionWidth == frame.width() && shape.regionHeight == frame.height()) {
        graphics::Image shown = frame;
        shown.setScale(scale);
        spareShape_ = shownShape_;
        shownShape_ = {};
        spare_ = exchangeImage(std::move(shown));
        return;
    }
    resampler_.prepare(shape);
    // The buffer of the frame before last holds a whole picture of this shape: only the rows
    // that show are made again (a bar in front hides the others).
    const bool refill = spare_.width() == shape.outputWidth &&
                        spare_.height() == shape.outputHeight && shape == spareShape_;
    auto picture = graphics::Image::uninitialised(shape.outputWidth, shape.outputHeight, scale,
                                                  std::move(spare_));
    const auto [first, end] =
        refill ? shownRows(shape.outputHeight) : std::pair<int, int>{0, shape.outputHeight};
    resampler_.resample(frame.data(), picture.data(), first, end);
    spareShape_ = shownShape_;
    shownShape_ = shape;
    spare_ = exchangeImage(std::move(picture));
}

std::pair<int, int> CaptureVideoPreviewLayer::shownRows(int height) const {
    const Rect placed = imageRect();
    if (!windowPointer() || !(placed.height() > 0))
        return {0, height};
    const Rect shown = shownPartOfBounds();
    if (RectIsNull(shown) || RectIsEmpty(shown))
        return {0, 0};
    // The picture's rows where its view puts it, with a row more at either end for where
    // the drawing puts it on whole pixels.
    const double perRow = placed.height() / height;
    const int first = int(std::floor((shown.y() - placed.y()) / perRow)) - 1;
    const int end = int(std::ceil((shown.maxY() - placed.y()) / perRow)) + 1;
    return {std::clamp(first, 0, height), std::clamp(end, 0, height)};
}

}  // namespace ui

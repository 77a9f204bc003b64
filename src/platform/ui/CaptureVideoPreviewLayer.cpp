#include "platform/ui/CaptureVideoPreviewLayer.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/media/CaptureDevice.h"
#include "platform/media/CaptureSession.h"

namespace ui {
namespace {

// The frame as the layer shows it: turned for the orientation, then mirrored left to right,
// in the buffer of `reuse` when it has the size.
graphics::Image upright(const graphics::Image& frame, CaptureVideoOrientation orientation,
                        bool mirrored, graphics::Image&& reuse) {
    const int w = frame.width(), h = frame.height();
    const bool swaps = orientation == CaptureVideoOrientation::Portrait ||
                       orientation == CaptureVideoOrientation::PortraitUpsideDown;
    if (!swaps && orientation == CaptureVideoOrientation::LandscapeRight && !mirrored)
        return frame;
    const int ow = swaps ? h : w, oh = swaps ? w : h;
    // Every pixel is written below. Along an output row the source pixel moves by a fixed
    // step (a row up or down for a quarter turn, a pixel left or right otherwise), so each
    // row is a strided copy of whole pixels.
    auto out = graphics::Image::uninitialised(ow, oh, frame.scale(), std::move(reuse));
    const auto* source = frame.data();
    auto* target = out.data();
    // The source pixel of the output's (x, y) is start(y) + move(y) * x, in pixels.
    auto startAndMove = [&](int y) -> std::pair<std::ptrdiff_t, std::ptrdiff_t> {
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
        return mirrored ? std::pair{base + step * (ow - 1), -step} : std::pair{base, step};
    };
    const auto pixelAt = [&](int x, int y) {
        const auto [begin, move] = startAndMove(y);
        std::memcpy(target + (std::size_t(y) * std::size_t(ow) + x) * 4,
                    source + (begin + move * x) * 4, 4);
    };
    int doneX = 0, doneY = 0;
#if defined(__SSE2__)
    // A quarter turn reads a column of the source for each output row: four output rows at a
    // time read four pixels side by side from each source row, and a 4 × 4 transpose makes
    // them four output pixels of each row.
    if (swaps) {
        const std::ptrdiff_t along = startAndMove(1).first - startAndMove(0).first;  // ±1
        doneX = ow / 4 * 4, doneY = oh / 4 * 4;
        for (int y = 0; y < doneY; y += 4) {
            const auto [begin, move] = startAndMove(y);
            std::uint8_t* rows = target + std::size_t(y) * std::size_t(ow) * 4;
            for (int x = 0; x < doneX; x += 4) {
                __m128i r[4];
                for (int i = 0; i < 4; ++i) {
                    const std::ptrdiff_t at = begin + move * (x + i) + (along < 0 ? -3 : 0);
                    r[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + at * 4));
                    if (along < 0)
                        r[i] = _mm_shuffle_epi32(r[i], _MM_SHUFFLE(0, 1, 2, 3));
                }
                const __m128i t0 = _mm_unpacklo_epi32(r[0], r[1]);
                const __m128i t1 = _mm_unpacklo_epi32(r[2], r[3]);
                const __m128i t2 = _mm_unpackhi_epi32(r[0], r[1]);
                const __m128i t3 = _mm_unpackhi_epi32(r[2], r[3]);
                const __m128i row[4] = {_mm_unpacklo_epi64(t0, t1), _mm_unpackhi_epi64(t0, t1),
                                        _mm_unpacklo_epi64(t2, t3), _mm_unpackhi_epi64(t2, t3)};
                for (int j = 0; j < 4; ++j)
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(
                                         rows + (std::size_t(j) * std::size_t(ow) + x) * 4),
                                     row[j]);
            }
        }
    }
#endif
    // What the blocks left: the last columns and rows, or every pixel.
    for (int y = 0; y < oh; ++y)
        for (int x = y < doneY ? doneX : 0; x < ow; ++x)
            pixelAt(x, y);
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
    spare_ = exchangeImage(upright(frame, orientation_, front, std::move(spare_)));
    ++framesShown_;
}

}  // namespace ui

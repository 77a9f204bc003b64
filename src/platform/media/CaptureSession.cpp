/*
 * Drives the preview by asking the input's source for a picture on each tick of a repeating timer
 * and passing it to the observers. A tick without an input does nothing, so the camera can be
 * swapped while the session runs. The session holds its output strongly and the output points back
 * weakly, so the two do not keep each other alive.
 */
#include "platform/media/CaptureSession.h"

#include <utility>

#include "platform/foundation/Timer.h"
#include "platform/media/CaptureDevice.h"
#include "platform/media/StillImageOutput.h"

namespace media {

std::shared_ptr<CaptureSession> CaptureSession::create() {
    return std::shared_ptr<CaptureSession>(new CaptureSession());
}

CaptureSession::~CaptureSession() {
    // Ends the timer at once instead of leaving it to a later tick that finds the session gone.
    if (timer_) {
        timer_->invalidate();
    }
}

bool CaptureSession::canAddInput(const std::shared_ptr<CaptureDevice>& device) const {
    return device && !input_;
}

bool CaptureSession::addInput(const std::shared_ptr<CaptureDevice>& device,
                              foundation::Error* error) {
    if (!canAddInput(device)) {
        if (error) {
            *error =
                foundation::Error(kCameraErrorDomain, kCameraDeviceFailed,
                                  {{foundation::kLocalizedDescriptionKey,
                                    device ? "the session already has an input" : "no camera"}});
        }
        return false;
    }
    input_ = device;
    return true;
}

void CaptureSession::removeInput() {
    input_.reset();
}

bool CaptureSession::canAddOutput(const std::shared_ptr<StillImageOutput>& output) const {
    // The last test refuses an output held by another live session; when that session is
    // destroyed, the weak pointer expires and the output is free again.
    return output && !output_ && !output->session_.lock();
}

bool CaptureSession::addOutput(const std::shared_ptr<StillImageOutput>& output) {
    if (!canAddOutput(output)) {
        return false;
    }
    output_ = output;
    output_->session_ = weak_from_this();
    return true;
}

void CaptureSession::removeOutput() {
    if (output_) {
        // Without this the output would still count as taken while this session lives.
        output_->session_.reset();
        output_.reset();
    }
}

void CaptureSession::startRunning() {
    if (running_) {
        return;
    }
    running_ = true;
    std::weak_ptr<CaptureSession> weak = weak_from_this();
    // The interval is read here, so a change made during a run takes effect at the next start.
    timer_ =
        foundation::Timer::scheduledTimer(frameInterval_, true, [weak](foundation::Timer& timer) {
            if (auto self = weak.lock()) {
                self->takeFrame();
            } else {
                timer.invalidate();
            }
        });
}

void CaptureSession::stopRunning() {
    running_ = false;
    if (timer_) {
        timer_->invalidate();
        timer_.reset();
    }
}

void CaptureSession::releaseFrames() {
    if (running_)
        return;
    latest_ = graphics::Image();
    if (input_)
        input_->source()->reuseFrame(graphics::Image());
}

void CaptureSession::takeFrame() {
    if (!running_ || !input_) {
        return;
    }
    foundation::Error error;
    auto frame = input_->source()->previewFrame(&error);
    if (!frame) {
        // A source may have no picture and give no reason; the earlier error then stays. The last
        // good frame stays in either case.
        if (!error.domain.empty()) {
            previewError_ = error;
        }
        return;
    }
    previewError_.reset();
    // The frame before goes back to the source, whose next frame may take its buffer.
    input_->source()->reuseFrame(std::exchange(latest_, std::move(*frame)));
    const auto snapshot = observers_;
    for (const auto& [token, observer] : snapshot) {
        if (observers_.count(token)) {
            // The reference is to the stored frame, which goes back to the source on a later tick;
            // an observer that needs it longer takes a copy.
            observer(latest_);
        }
    }
}

CaptureSession::Token CaptureSession::addFrameObserver(FrameObserver observer) {
    const Token token = nextToken_++;
    observers_[token] = std::move(observer);
    return token;
}

void CaptureSession::removeFrameObserver(Token token) {
    observers_.erase(token);
}

}  // namespace media

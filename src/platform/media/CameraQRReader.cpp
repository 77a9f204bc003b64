/*
 * Turns a capture session's preview frames into QR symbols for a delegate. Starting makes sure
 * there is an input, registers a frame observer and runs the session; each frame then goes to a
 * background queue for decoding, and the result returns to the main queue. The background step
 * leaves the reader's flags alone.
 */
#include "platform/media/CameraQRReader.h"

#include <atomic>
#include <cstdio>

#include "platform/foundation/Dispatch.h"
#include "platform/media/CaptureDevice.h"
#include "platform/media/QRCodeDecoder.h"

namespace media {

std::shared_ptr<CameraQRReader> CameraQRReader::create() {
    return std::shared_ptr<CameraQRReader>(new CameraQRReader());
}

CameraQRReader::~CameraQRReader() {
    // The session numbers its tokens from 1, so zero means no observer is registered.
    if (frameToken_) {
        session_->removeFrameObserver(frameToken_);
    }
    session_->stopRunning();
}

bool CameraQRReader::setDevice(const std::shared_ptr<CaptureDevice>& device) {
    if (!device) {
        return false;
    }
    // The session refuses a second input, so the old camera has to leave first.
    session_->removeInput();
    return session_->addInput(device);
}

bool CameraQRReader::useBackCamera() {
    for (const auto& device : CaptureDevice::devices()) {
        if (device->position() == CaptureDevicePosition::Back) {
            return setDevice(device);
        }
    }
    return setDevice(CaptureDevice::defaultDevice());
}

void CameraQRReader::startReading() {
    if (reading_) {
        return;
    }
    if (!session_->input()) {
        useBackCamera();
    }
    reading_ = true;
    std::weak_ptr<CameraQRReader> weak = weak_from_this();
    // The reader owns the session, which stores this callback: a shared pointer here would keep
    // both alive for good.
    frameToken_ = session_->addFrameObserver([weak](const graphics::Image& frame) {
        if (auto self = weak.lock()) {
            self->onFrame(frame);
        }
    });
    session_->startRunning();
}

void CameraQRReader::stopReading() {
    reading_ = false;
    if (frameToken_) {
        session_->removeFrameObserver(frameToken_);
        frameToken_ = 0;
    }
    session_->stopRunning();
}

void CameraQRReader::onFrame(const graphics::Image& frame) {
    if (!reading_ || decoding_) {
        return;
    }
    decoding_ = true;
    std::weak_ptr<CameraQRReader> weak = weak_from_this();
    // The frame is captured by value, because the reference is to the session's newest frame,
    // which the next tick replaces.
    foundation::dispatch::global([weak, frame] {
        std::string error;
        auto symbols = QRCodeDecoder::decode(frame, &error);
        // Every frame would fail alike: said once.
        static std::atomic<bool> reported{false};
        if (!error.empty() && !reported.exchange(true))
            std::fprintf(stderr, "lirvane: no QR Code can be read: %s\n", error.c_str());
        foundation::dispatch::main([weak, symbols = std::move(symbols)] {
            auto self = weak.lock();
            if (!self) {
                return;
            }
            // Cleared before the early returns below; otherwise stopping during a decode would
            // block every frame after a restart.
            self->decoding_ = false;
            for (const auto& symbol : symbols) {
                // Stopping in the delegate drops the rest.
                auto delegate = self->delegate_.lock();
                if (!self->reading_ || !delegate) {
                    return;
                }
                delegate->didReadSymbol(symbol.format, symbol.text);
            }
        });
    });
}

}  // namespace media

#pragma once

#include <memory>
#include <string>

#include "platform/media/CaptureSession.h"

namespace media {

class CaptureDevice;

class CameraQRReaderDelegate {
  public:
    virtual ~CameraQRReaderDelegate() = default;
    virtual void didReadSymbol(const std::string& format, const std::string& text) = 0;
};

// Reads QR Codes from a camera's preview. While reading, each preview frame is decoded
// off the main thread (one at a time; frames that come meanwhile are skipped) and each
// symbol found goes to the delegate on the main queue. The session's latest frame is the
// preview the UI shows.
class CameraQRReader : public std::enable_shared_from_this<CameraQRReader> {
  public:
    static std::shared_ptr<CameraQRReader> create();
    ~CameraQRReader();

    // Chooses the camera (the default is the back camera); false when there is none.
    bool setDevice(const std::shared_ptr<CaptureDevice>& device);
    bool useBackCamera();
    const std::shared_ptr<CaptureSession>& session() const { return session_; }

    void setDelegate(std::weak_ptr<CameraQRReaderDelegate> delegate) {
        delegate_ = std::move(delegate);
    }

    void startReading();
    void stopReading();
    bool isReading() const { return reading_; }

  private:
    CameraQRReader() = default;
    void onFrame(const graphics::Image& frame);

    std::shared_ptr<CaptureSession> session_ = CaptureSession::create();
    std::weak_ptr<CameraQRReaderDelegate> delegate_;
    CaptureSession::Token frameToken_ = 0;
    bool reading_ = false;
    bool decoding_ = false;
};

}  // namespace media

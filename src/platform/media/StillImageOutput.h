#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/foundation/Error.h"

namespace media {

class CaptureSession;

// Still photos as JPEG data. Its connection is active while it belongs to a running
// session that has a camera input.
class StillImageOutput : public std::enable_shared_from_this<StillImageOutput> {
  public:
    // JPEG data, or an error; both absent when the camera gave nothing.
    using Completion = std::function<void(const std::optional<std::vector<std::uint8_t>>& jpeg,
                                          const std::optional<foundation::Error>& error)>;

    bool isConnectionActive() const;
    bool hasVideoConnection() const;
    // Takes a photo off the main thread; the completion runs on the main queue.
    void captureStillImageAsynchronously(Completion completion);

  private:
    friend class CaptureSession;
    std::weak_ptr<CaptureSession> session_;
};

}  // namespace media

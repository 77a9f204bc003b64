#pragma once

#include <filesystem>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/media/CameraSource.h"

namespace media {

// A camera that shows the images of a folder (JPEG or PNG, in name order): each still takes
// the next image, starting again after the last; the preview shows the image the next
// still will take.
class FolderCameraSource : public CameraSource {
  public:
    explicit FolderCameraSource(std::filesystem::path folder);

    std::optional<graphics::Image> previewFrame(foundation::Error* error) override;
    std::optional<std::vector<std::uint8_t>> captureStill(foundation::Error* error) override;

  private:
    std::vector<std::filesystem::path> files(foundation::Error* error) const;

    std::filesystem::path folder_;
    std::mutex mutex_;
    std::size_t next_ = 0;
    std::optional<std::filesystem::path> previewPath_;
    std::optional<graphics::Image> preview_;
};

}  // namespace media

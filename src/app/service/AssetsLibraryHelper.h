#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/foundation/Error.h"
#include "platform/graphics/Image.h"

// Small questions and one-shot saves around the photo library.
class AssetsLibraryHelper {
  public:
    using Completion = std::function<void(const std::optional<std::string>& assetURL,
                                          const std::optional<foundation::Error>& error)>;

    // The system is version 6 or later (the first part of "device.systemVersion").
    static bool isMoreThanOS6();
    // Writes the image into the saved photos through a library object of its own; the
    // completion runs on the main queue.
    static void writeImageToSavedPhotosAlbum(const graphics::Image& image, Completion completion);
    // 0 usable (or a system before 6), -2 not yet asked, -1 restricted or denied.
    static int getAlbumPrivacyState();
    static bool isNotAuthorized();
};

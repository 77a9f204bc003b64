#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/media/PhotoLibrary.h"

namespace media {

// A hold on the photo library, the way the platform's library object is one: a screen
// enumerates and saves through the instance it holds and takes a new instance when the
// library changes (groups and photos read through the old one are then out of date).
// Reads run on the calling thread and touch files: call them off the main thread.
class AssetsLibrary {
  public:
    AssetsLibrary();

    static PhotoAuthorizationStatus authorizationStatus();

    // The groups of the kinds in `types`, in the library's order, each counting its
    // photos; empty and `error` when access is refused.
    std::vector<PhotoGroup> groups(unsigned types, foundation::Error* error = nullptr) const;
    // The group's photos, oldest first.
    std::vector<PhotoAsset> assets(const PhotoGroup& group,
                                   foundation::Error* error = nullptr) const;
    std::optional<PhotoAsset> assetForURL(const std::string& url,
                                          foundation::Error* error = nullptr) const;
    // The square thumbnail of a photo (150 pixels).
    std::optional<graphics::Image> thumbnail(const PhotoAsset& asset,
                                             foundation::Error* error = nullptr) const;
    // The thumbnail when the library keeps it in memory (nothing read): safe on the main thread.
    std::optional<graphics::Image> keptThumbnail(const PhotoAsset& asset) const;
    // The photo as a screen of `maximumSide` pixels shows it whole.
    std::optional<graphics::Image> fullScreenImage(const PhotoAsset& asset, int maximumSide,
                                                   foundation::Error* error = nullptr) const;
    // Saves into the saved-photos group; the completion runs on the main queue. An empty
    // image writes nothing and completes with an error.
    void writeImageToSavedPhotosAlbum(const graphics::Image& image,
                                      PhotoLibrary::WriteCompletion completion) const;

  private:
    // The library it was made on, kept while the object lives (work on another thread
    // may outlast a test's reset of the shared one).
    std::shared_ptr<PhotoLibrary> library_;
};

}  // namespace media

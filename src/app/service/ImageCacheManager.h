#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/service/RemoteImageCache.h"

namespace foundation {
template <class T>
class Shared;
class Operation;
}  // namespace foundation

// The shared cache of remote images (icons, notices, rewards, products): files in
// Caches/.contents with 256 sub-folders "00" to "FF", three downloads at a time, each
// ignoring any local copy and given 60 seconds.
class ImageCacheManager : public RemoteImageCache {
  public:
    static ImageCacheManager& sharedInstance();

    // Makes the folder and each missing sub-folder.
    void createDirectories() override;
    // Folder / first two characters of the key / key.
    Path pathForKey(const std::string& key) const override;

    // Forgets one image, in memory and on disk.
    void deleteImageWithURL(const std::optional<std::string>& url);
    // The first queued download of exactly this URL.
    std::shared_ptr<foundation::Operation> checkQueueWithURL(const std::string& url) const;

    // A cached image is returned at once and no handler is called. Otherwise a download is
    // queued (each miss its own), the default image is returned, and the handlers follow
    // on the main queue. No URL gives the default image and nothing else.
    ImagePtr imageWithURL(const std::optional<std::string>& url, ImagePtr defaultImage,
                          Progress progressHandler, Completion completeHandler);
    ImagePtr imageWithURL(const std::optional<std::string>& url, ImagePtr defaultImage,
                          Completion block);
    ImagePtr imageWithURL(const std::optional<std::string>& url, Completion block);

  private:
    friend class foundation::Shared<ImageCacheManager>;
    ImageCacheManager();
};

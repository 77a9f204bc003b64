#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace foundation {
template <class T>
class Shared;
}
namespace graphics {
class Image;
}

// The shared cache of remote images: decoded images in memory in front of the
// downloaded bytes on disk, in Caches/.contents with 256 sub-folders "00" to "FF".
class ImageCacheManager {
  public:
    static ImageCacheManager& sharedInstance();

    std::filesystem::path cacheFolder() const;
    // The cache folder and each of its missing sub-folders.
    void createDirectories();
    void clearMemoryCache();
    // Empties the memory cache and deletes every cached file, leaving the empty folders.
    void deleteAllCacheFiles();

  private:
    friend class foundation::Shared<ImageCacheManager>;
    ImageCacheManager();

    std::map<std::string, std::shared_ptr<graphics::Image>> memoryCache_;
};

#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Cache.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/OperationQueue.h"

namespace graphics {
class Image;
}
namespace net {
class URLRequest;
}

inline constexpr const char* kImageCacheErrorDomain = "ImageCacheErrorDomain";

// What the two image caches share: decoded images in memory (the 20 used last, and while the
// program rests only those that something else holds) in front
// of the downloaded bytes on disk, one file per URL named by the MD5 of the URL, a
// download queue, and a download counter that prunes the folder back to its newest
// 10 MiB after every 100 downloads, counted across launches.
//
// Fetches start on the main thread and their handlers run there; decoding happens off
// it. Files are written through a temporary file and a rename, and a file that does not
// decode is deleted, so a crash or the pruner never leaves half an image behind.
class RemoteImageCache : public std::enable_shared_from_this<RemoteImageCache> {
  public:
    using Path = std::filesystem::path;
    using ImagePtr = std::shared_ptr<const graphics::Image>;
    // An image and no error, or no image and the error.
    using Completion =
        std::function<void(ImagePtr image, const std::optional<foundation::Error>& error)>;
    using Progress = std::function<void(double fraction)>;

    static constexpr std::size_t kMemoryCountLimit = 20;
    static constexpr std::uint64_t kDiskSizeLimit = 10 * 1024 * 1024;
    static constexpr long kDownloadsBetweenPrunings = 100;

    virtual ~RemoteImageCache();
    RemoteImageCache(const RemoteImageCache&) = delete;
    RemoteImageCache& operator=(const RemoteImageCache&) = delete;

    // The MD5 of the URL text in 32 upper-case hexadecimal digits; nothing for no URL.
    static std::optional<std::string> keyForURL(const std::optional<std::string>& url);
    const Path& cacheFolder() const { return folder_; }
    // The file of a key.
    virtual Path pathForKey(const std::string& key) const = 0;
    // The cache folder (and its sub-folders), made where missing.
    virtual void createDirectories();

    // The image in memory, else the file decoded (and kept in memory); nothing otherwise.
    ImagePtr cachedImageWithURL(const std::optional<std::string>& url);
    // Puts the image into memory at once and writes the bytes in the background, on the
    // write queue.
    void storeImage(ImagePtr image, std::string data, const std::optional<std::string>& url);
    void clearMemoryCache();
    // Forgets the images in memory that nothing else holds (the files keep them); what the
    // program gives back while a person rests (foundation::MemoryAtRest). How many went.
    std::size_t releaseUnheldImages();
    // Empties the memory and deletes the folder, leaving it made again, empty. Writes still
    // queued are dropped and a write under way is waited for first, so none lands in the
    // emptied folder.
    void deleteAllCacheFiles();
    // Prunes the folder now, on the calling thread (see pruneFolder).
    void deleteOldCacheFiles() const;
    // The sizes of every file below the folder.
    static std::uint64_t folderSize(const Path& folder);
    // When the files below `folder` exceed `limit` bytes, deletes the oldest (by
    // modification date) until the newest files within the limit remain.
    static void pruneFolder(const Path& folder, std::uint64_t limit);

    // Downloads counted since the last pruning; kept in the user defaults.
    long cacheCount();
    void setCacheCount(long count);

    std::size_t memoryCount() const { return memory_.count(); }
    foundation::OperationQueue& downloadQueue() { return queue_; }
    const foundation::OperationQueue& downloadQueue() const { return queue_; }
    // The file writes of storeImage, one at a time.
    foundation::OperationQueue& writeQueue() { return writes_; }

  protected:
    RemoteImageCache(Path folder, std::string counterKey, int downloadsAtATime);

    // Queues a download of the URL (counted: after the 100th the folder is pruned off the
    // main thread). On the main queue an image is stored and `completion` gets it, or the
    // download's error ("ImageCacheErrorDomain" 0 for bytes that are no image).
    void downloadAndStore(net::URLRequest request, const std::string& url, Progress progress,
                          Completion completion);
    void forgetKey(const std::string& key) { memory_.removeObjectForKey(key); }

  private:
    // One more download; after the 100th the folder is pruned off the main thread.
    void countDownload();

    Path folder_;
    std::string counterKey_;
    foundation::Cache<std::string, ImagePtr> memory_{kMemoryCountLimit};
    foundation::OperationQueue queue_;
    foundation::OperationQueue writes_;
    long cacheCount_ = 0;
    std::uint64_t restToken_ = 0;
};

#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "platform/foundation/Dispatch.h"
#include "platform/net/ImageRequestOperation.h"

namespace net {

enum class WebImageCacheType {
    None,    // downloaded
    Disk,    // read from the disk cache
    Memory,  // found in memory
};

// The cache of the web-image loader: decoded pictures in memory in front of the
// downloaded bytes on disk, in the sandbox's caches folder, keyed by URL text. Lookups try
// memory, then disk. Any thread.
//
// Memory holds pictures up to a total cost in bytes of decoded pixels (the setting
// "net.webImageMemoryCacheBytes", 64 MiB unless set), dropping the least recently used
// first; a picture that costs more than the whole limit is not kept. An optional count
// limit works the same way. While the program rests (foundation::MemoryAtRest), of the
// pictures that nothing else holds (shown nowhere) only the most recently used
// kRestingBytes stay: the disk has the others.
class WebImageCache {
  public:
    static WebImageCache& sharedImageCache();
    // A cache in `folder` (created when missing).
    explicit WebImageCache(std::filesystem::path folder);
    ~WebImageCache();

    // Puts the picture into memory at once and, with `toDisk`, its bytes into the file
    // of the key (in the background).
    void storeImage(ImagePtr image, std::string data, const std::string& key, bool toDisk = true);
    ImagePtr imageFromMemoryCacheForKey(const std::string& key) const;
    // Memory, then disk (read and decoded on the calling thread); a picture read from disk
    // goes into memory.
    ImagePtr imageFromDiskCacheForKey(const std::string& key);
    // The same lookup, with the disk read off the calling thread; `done` runs on the main
    // queue (at once, on the calling thread, for a memory hit).
    void queryDiskCacheForKey(const std::string& key,
                              std::function<void(ImagePtr image, WebImageCacheType type)> done);
    bool diskImageExistsWithKey(const std::string& key) const;
    void removeImageForKey(const std::string& key, bool fromDisk = true);
    void clearMemory();
    // Removes every file; waits for writes under way.
    void clearDisk();

    std::filesystem::path cachePathForKey(const std::string& key) const;
    const std::filesystem::path& diskCachePath() const { return folder_; }
    // Limits of the memory cache; 0: no limit of that kind.
    void setMaxMemoryCost(std::size_t bytes);
    void setMaxMemoryCountLimit(std::size_t count);
    std::size_t memoryCount() const;
    std::size_t memoryCost() const;

    // What a decoded picture costs the memory cache: the memory its pixels occupy.
    static std::size_t costOf(const graphics::Image& image);

    // Lets go of the pictures nothing else holds, the most recently used `keepBytes` of them
    // aside; the bytes given back.
    std::size_t releaseUnheldImages(std::size_t keepBytes);
    static constexpr std::size_t kRestingBytes = std::size_t(4) << 20;

  private:
    void insertInMemory(const std::string& key, ImagePtr image);
    void eraseLocked(const std::string& key);
    void trimLocked();

    std::filesystem::path folder_;
    std::uint64_t restToken_ = 0;
    std::size_t costLimit_ = 0;
    std::size_t countLimit_ = 0;
    std::size_t totalCost_ = 0;
    mutable std::mutex mutex_;
    mutable std::list<std::string> recency_;  // most recent first
    struct Entry {
        ImagePtr image;
        std::size_t cost = 0;
        std::list<std::string>::iterator position;
    };
    mutable std::unordered_map<std::string, Entry> memory_;
    foundation::SerialQueue io_{"web-image-cache-io"};
};

}  // namespace net

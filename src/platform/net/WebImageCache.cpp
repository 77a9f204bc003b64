/*
 * Keeps decoded images in memory in least-recently-used order and their encoded bytes as files in
 * one folder. A lookup tries memory first, then decodes the file and puts the result back in
 * memory. The map, the recency list and the cost total change together under mutex_, and helpers
 * ending in Locked expect the caller to hold it. File writes, removals and asynchronous lookups
 * run through io_, while lookup results from disk are delivered on the main thread.
 */
#include "platform/net/WebImageCache.h"

#include <algorithm>
#include <fstream>
#include <span>
#include <sstream>

#include "platform/foundation/Config.h"
#include "platform/foundation/MemoryAtRest.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/Shared.h"
#include "platform/graphics/ImageIO.h"
#include "platform/graphics/PixelBuffer.h"
#include "platform/security/Digest.h"

namespace net {
namespace {

constexpr double kDefaultMemoryCost = 64.0 * 1024 * 1024;

// The shared cache lives in the sandbox of the moment; tests get a fresh one.
struct SharedWebImageCache {
    WebImageCache cache{foundation::Sandbox::caches() / "WebImageCache"};
};

}  // namespace

WebImageCache& WebImageCache::sharedImageCache() {
    return foundation::Shared<SharedWebImageCache>::instance().cache;
}

WebImageCache::WebImageCache(std::filesystem::path folder) : folder_(std::move(folder)) {
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    const double limit =
        foundation::Config::shared().number("net.webImageMemoryCacheBytes", kDefaultMemoryCost);
    // A limit of 0 means unlimited, which is also what a negative or NaN setting becomes. The cap
    // at 1e18 keeps the conversion from double within the range of a 64-bit size_t.
    costLimit_ = limit > 0 ? static_cast<std::size_t>(std::min(limit, 1e18)) : 0;
    restToken_ = foundation::MemoryAtRest::add([this] { releaseUnheldImages(kRestingBytes); });
}

std::size_t WebImageCache::costOf(const graphics::Image& image) {
    // The memory its pixels occupy rather than their count: a 640 × 640 photo's 1.6 MB of pixels
    // take 2 MiB of huge pages, and counted by its pixels the rest's 4 MiB kept two such photos.
    return sizeof(graphics::Image) + graphics::occupiedPixelBytes(image.pixels().size());
}

// The registered callback and the queued lookups capture this, so both must be finished with
// before the members go.
WebImageCache::~WebImageCache() {
    foundation::MemoryAtRest::remove(restToken_);
    io_.drain();
}

std::size_t WebImageCache::releaseUnheldImages(std::size_t keepBytes) {
    std::lock_guard lock(mutex_);
    std::size_t kept = 0, released = 0;
    for (auto it = recency_.begin(); it != recency_.end();) {
        const std::string key = *it++;  // before the entry, and its place in the list, go
        const Entry& entry = memory_.at(key);
        // Held elsewhere (a view shows it, a request hands it on): letting go frees nothing.
        if (entry.image.use_count() > 1 || !entry.image->holdsDecodedPixelsAlone())
            continue;
        // Runs from the most recent image to the oldest and does not stop at the first that fails
        // to fit. With 4 MiB to keep and costs of 3, 2 and 1 MiB, the first and third stay and the
        // second goes. Images skipped above use none of this allowance.
        if (kept + entry.cost <= keepBytes) {
            kept += entry.cost;
            continue;
        }
        released += entry.cost;
        eraseLocked(key);
    }
    return released;
}

// The digest has a fixed length and only hex digits, so a key with slashes or of great length
// still gives one plain file name.
std::filesystem::path WebImageCache::cachePathForKey(const std::string& key) const {
    return folder_ / security::Digest::md5Hex(key);
}

void WebImageCache::eraseLocked(const std::string& key) {
    auto it = memory_.find(key);
    if (it == memory_.end())
        return;
    totalCost_ -= it->second.cost;
    recency_.erase(it->second.position);
    // Erased by iterator because key may refer to the list node just destroyed, as it does when
    // trimLocked passes recency_.back().
    memory_.erase(it);
}

void WebImageCache::trimLocked() {
    while (!recency_.empty() && ((countLimit_ > 0 && memory_.size() > countLimit_) ||
                                 (costLimit_ > 0 && totalCost_ > costLimit_))) {
        eraseLocked(recency_.back());
    }
}

void WebImageCache::insertInMemory(const std::string& key, ImagePtr image) {
    const std::size_t cost = costOf(*image);
    std::lock_guard lock(mutex_);
    eraseLocked(key);
    // Without this check, trimming would evict every older image before reaching the new one at
    // the front. The previous entry for the key is already gone, so a stale image is not served
    // from memory.
    if (costLimit_ > 0 && cost > costLimit_)
        return;
    recency_.push_front(key);
    memory_[key] = Entry{std::move(image), cost, recency_.begin()};
    totalCost_ += cost;
    trimLocked();
}

void WebImageCache::storeImage(ImagePtr image, std::string data, const std::string& key,
                               bool toDisk) {
    if (!image || key.empty())
        return;
    insertInMemory(key, std::move(image));
    if (!toDisk || data.empty())
        return;
    auto path = cachePathForKey(key);
    auto folder = folder_;
    // The job owns copies of the paths and the moved bytes, so it needs nothing from the caller
    // once queued.
    io_.async([path, folder, data = std::move(data)] {
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        // Written aside and renamed, so that a reader never sees half a file.
        auto temporary = path;
        temporary += ".part";
        {
            std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
            out.write(data.data(), static_cast<std::streamsize>(data.size()));
            if (!out) {
                std::filesystem::remove(temporary, ec);
                return;
            }
        }
        std::filesystem::rename(temporary, path, ec);
    });
}

ImagePtr WebImageCache::imageFromMemoryCacheForKey(const std::string& key) const {
    std::lock_guard lock(mutex_);
    auto it = memory_.find(key);
    if (it == memory_.end())
        return nullptr;
    // Splicing relinks the node without copying it, so the stored position stays valid while the
    // entry becomes the last to be evicted.
    recency_.splice(recency_.begin(), recency_, it->second.position);
    return it->second.image;
}

ImagePtr WebImageCache::imageFromDiskCacheForKey(const std::string& key) {
    if (key.empty())
        return nullptr;
    // Looked up again even for queued queries, since another call may have filled memory while the
    // job waited.
    if (auto image = imageFromMemoryCacheForKey(key))
        return image;
    auto decoded = graphics::decodeImageFile(cachePathForKey(key),
                                             ImageRequestOperation::maximumImagePixels());
    if (!decoded)
        return nullptr;
    auto image = std::make_shared<const graphics::Image>(std::move(*decoded));
    insertInMemory(key, image);
    return image;
}

// On an empty key or a memory hit, done runs on the caller's thread before this returns; otherwise
// it runs later on the main thread.
void WebImageCache::queryDiskCacheForKey(const std::string& key,
                                         std::function<void(ImagePtr, WebImageCacheType)> done) {
    if (key.empty()) {
        if (done)
            done(nullptr, WebImageCacheType::None);
        return;
    }
    if (auto image = imageFromMemoryCacheForKey(key)) {
        if (done)
            done(image, WebImageCacheType::Memory);
        return;
    }
    io_.async([this, key, done = std::move(done)] {
        auto image = imageFromDiskCacheForKey(key);
        foundation::dispatch::main([image, done] {
            if (done)
                done(image, image ? WebImageCacheType::Disk : WebImageCacheType::None);
        });
    });
}

bool WebImageCache::diskImageExistsWithKey(const std::string& key) const {
    std::error_code ec;
    return std::filesystem::exists(cachePathForKey(key), ec);
}

void WebImageCache::removeImageForKey(const std::string& key, bool fromDisk) {
    {
        std::lock_guard lock(mutex_);
        eraseLocked(key);
    }
    if (fromDisk) {
        auto path = cachePathForKey(key);
        // Waits with mutex_ released: a lookup running on io_ takes that mutex, and holding it
        // here could deadlock.
        io_.sync([path] {
            std::error_code ec;
            std::filesystem::remove(path, ec);
        });
    }
}

// Images still held by callers survive, since the cache drops only its own references.
void WebImageCache::clearMemory() {
    std::lock_guard lock(mutex_);
    memory_.clear();
    recency_.clear();
    totalCost_ = 0;
}

void WebImageCache::clearDisk() {
    io_.sync([this] {
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
        std::filesystem::create_directories(folder_, ec);
    });
}

// Lowering the limit evicts the oldest images at once, and 0 lifts it.
void WebImageCache::setMaxMemoryCost(std::size_t bytes) {
    std::lock_guard lock(mutex_);
    costLimit_ = bytes;
    trimLocked();
}

void WebImageCache::setMaxMemoryCountLimit(std::size_t count) {
    std::lock_guard lock(mutex_);
    countLimit_ = count;
    trimLocked();
}

std::size_t WebImageCache::memoryCount() const {
    std::lock_guard lock(mutex_);
    return memory_.size();
}

std::size_t WebImageCache::memoryCost() const {
    std::lock_guard lock(mutex_);
    return totalCost_;
}

}  // namespace net

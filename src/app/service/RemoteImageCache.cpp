/*
 * Serves images by URL from memory first and then from disk, and fills both from downloads. The
 * hashed URL is the key in memory and, through the subclass's path method, on disk. A finished
 * download puts its image into memory and its bytes on a serial write queue; a lookup that finds
 * only the file decodes it and puts the image back into memory. Queued downloads also advance a
 * persistent counter that starts background pruning. Objects must be owned by a shared_ptr,
 * because download handlers hold a weak pointer to the cache.
 */
#include "app/service/RemoteImageCache.h"

#include <algorithm>
#include <span>

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/MemoryAtRest.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageIO.h"
#include "platform/net/ImageRequestOperation.h"
#include "platform/security/Digest.h"

namespace {}  // namespace

RemoteImageCache::RemoteImageCache(Path folder, std::string counterKey, int downloadsAtATime)
    : folder_(std::move(folder)), counterKey_(std::move(counterKey)) {
    queue_.setMaxConcurrentOperationCount(downloadsAtATime);
    writes_.setMaxConcurrentOperationCount(1);
    // The callback holds a bare pointer to this object, so the destructor has to take it back.
    restToken_ = foundation::MemoryAtRest::add([this] { releaseUnheldImages(); });
}

RemoteImageCache::~RemoteImageCache() {
    // Comes first so that no rest callback is left registered while the members are being
    // destroyed.
    foundation::MemoryAtRest::remove(restToken_);
    queue_.cancelAllOperations();
    // Images already handed out as stored are not lost with the cache.
    writes_.waitUntilAllOperationsAreFinished();
}

std::optional<std::string> RemoteImageCache::keyForURL(const std::optional<std::string>& url) {
    if (!url || url->empty())
        return std::nullopt;
    // The digest gives a name of fixed length without slashes, whatever characters the URL
    // contains.
    return security::Digest::md5Hex(*url, security::HexCase::Upper);
}

void RemoteImageCache::createDirectories() {
    foundation::FileManager::createDirectoryAtPath(folder_, true);
}

RemoteImageCache::ImagePtr RemoteImageCache::cachedImageWithURL(
    const std::optional<std::string>& url) {
    auto key = keyForURL(url);
    if (!key)
        return nullptr;
    if (auto image = memory_.objectForKey(*key))
        return *image;
    const Path path = pathForKey(*key);
    auto bytes = foundation::FileManager::contentsAtPath(path);
    if (!bytes)
        return nullptr;
    auto decoded = graphics::decodeImage(*bytes);
    if (!decoded) {
        // Whatever left it unreadable, it is a miss: fetch it again.
        foundation::FileManager::removeItemAtPath(path);
        return nullptr;
    }
    auto image = std::make_shared<const graphics::Image>(std::move(*decoded));
    // The next lookup is then answered without reading and decoding the file again, until the
    // entry is evicted or released.
    memory_.setObject(image, *key);
    return image;
}

void RemoteImageCache::storeImage(ImagePtr image, std::string data,
                                  const std::optional<std::string>& url) {
    auto key = keyForURL(url);
    // Bytes without an image are not written either, so a failed decode does not reach the disk
    // through here.
    if (!key || !image)
        return;
    memory_.setObject(std::move(image), *key);
    // The path is worked out now and the bytes are moved in, so the block needs neither this
    // object nor its virtual method when it runs.
    writes_.addOperationWithBlock([path = pathForKey(*key), data = std::move(data)] {
        foundation::FileManager::writeAtomicallyWithoutSync(security::bytesOf(data), path);
    });
}

void RemoteImageCache::clearMemoryCache() {
    memory_.removeAllObjects();
}

std::size_t RemoteImageCache::releaseUnheldImages() {
    // A picture a view shows shares its pixels: letting go of it would free nothing.
    return memory_.removeObjectsIf([](const ImagePtr& image) {
        // A use count of 1 means the cache's own pointer is the last one.
        return image.use_count() == 1 && image->holdsDecodedPixelsAlone();
    });
}

void RemoteImageCache::deleteAllCacheFiles() {
    // A write queued before the wipe must not bring its file back after it.
    writes_.cancelAllOperations();
    writes_.waitUntilAllOperationsAreFinished();
    clearMemoryCache();
    // The virtual call also restores the sub-folders a subclass may need.
    if (foundation::FileManager::removeItemAtPath(folder_))
        createDirectories();
    // Covers the case where the removal reported failure but the folder is not there; only the top
    // folder is made here.
    if (!foundation::FileManager::fileExistsAtPath(folder_))
        foundation::FileManager::createDirectoryAtPath(folder_, true);
}

void RemoteImageCache::deleteOldCacheFiles() const {
    pruneFolder(folder_, kDiskSizeLimit);
}

std::uint64_t RemoteImageCache::folderSize(const Path& folder) {
    return foundation::FileManager::folderSize(folder);
}

void RemoteImageCache::pruneFolder(const Path& folder, std::uint64_t limit) {
    if (folderSize(folder) <= limit)
        return;
    auto files = foundation::FileManager::filesWithAttributesAtPath(folder);
    // Newest first, so the limit is spent on the most recent files.
    std::sort(files.begin(), files.end(),
              [](const auto& a, const auto& b) { return a.modificationDate > b.modificationDate; });
    std::uint64_t total = 0;
    for (const auto& file : files) {
        // Deleted files count too, so once the limit is passed every older file goes, even one
        // small enough to fit. With a limit of 10 and sizes 6, 5, 1 the totals are 6, 11, 12, and
        // only the first file stays.
        total += file.size;
        if (total > limit)
            foundation::FileManager::removeItemAtPath(file.path);
    }
}

long RemoteImageCache::cacheCount() {
    // Zero doubles as "not read yet"; a true zero is simply read again.
    if (cacheCount_ == 0)
        cacheCount_ =
            static_cast<long>(foundation::UserDefaults::standard().integerForKey(counterKey_));
    return cacheCount_;
}

void RemoteImageCache::setCacheCount(long count) {
    cacheCount_ = count;
    foundation::UserDefaults::standard().setInteger(count, counterKey_);
}

void RemoteImageCache::countDownload() {
    long count = cacheCount() + 1;
    // A stored 98 becomes 99; the next download reaches 100, starts a pruning and stores 0.
    if (count >= kDownloadsBetweenPrunings) {
        // Copies the folder and calls a static method, so the job does not depend on this cache
        // staying alive.
        foundation::dispatch::global(foundation::dispatch::Priority::Background,
                                     [folder = folder_] { pruneFolder(folder, kDiskSizeLimit); });
        count = 0;
    }
    setCacheCount(count);
}

void RemoteImageCache::downloadAndStore(net::URLRequest request, const std::string& url,
                                        Progress progress, Completion completion) {
    auto operation = std::make_shared<net::ImageRequestOperation>(std::move(request));
    std::weak_ptr<RemoteImageCache> weak = weak_from_this();
    // Handlers are attached before the operation is queued, since it may start as soon as it is
    // added.
    operation->setCompletionBlockWithSuccess(
        [weak, url, completion](net::HTTPRequestOperation& op) {
            auto image = static_cast<net::ImageRequestOperation&>(op).responseImage();
            // If the cache is gone the image is not stored, but the caller still receives it.
            if (auto self = weak.lock())
                self->storeImage(image, op.responseData(), url);
            if (completion)
                completion(image, std::nullopt);
        },
        [completion](net::HTTPRequestOperation& op, const foundation::Error& error) {
            // An error counts as "no image" only when a response came, its status was acceptable
            // and decoding failed. Transfer errors and bad statuses reach the caller unchanged.
            const bool notAnImage = op.response() && op.hasAcceptableStatusCode() &&
                                    error.domain == foundation::kURLErrorDomain &&
                                    error.code == foundation::kURLErrorCannotDecodeContentData;
            if (completion) {
                completion(nullptr,
                           notAnImage ? foundation::Error(kImageCacheErrorDomain, 0, Json::object())
                                      : error);
            }
        });
    if (progress) {
        operation->setDownloadProgressBlock(
            [progress = std::move(progress)](std::size_t, std::int64_t read,
                                             std::int64_t expected) {
                // Without a known total there is no fraction to report; 512 of 2048 bytes gives
                // 0.25.
                if (expected > 0)
                    progress(static_cast<double>(read) / static_cast<double>(expected));
            });
    }
    queue_.addOperation(std::move(operation));
    // Counted when queued, so downloads that later fail bring the pruning closer too.
    countDownload();
}

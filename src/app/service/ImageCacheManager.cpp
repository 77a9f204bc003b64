/*
 * Looks up remote images by a key made from their URL and downloads them on a miss. Files are
 * spread over sub-folders named by the key's first two characters, which must exist before
 * anything is stored, so the constructor makes them. The shorter imageWithURL overloads all end in
 * the one with four parameters, which decides between default, cached copy and download.
 */
#include "app/service/ImageCacheManager.h"

#include "platform/foundation/FileManager.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/Shared.h"
#include "platform/net/HTTPRequestOperation.h"
#include "platform/net/URLRequest.h"

ImageCacheManager& ImageCacheManager::sharedInstance() {
    return foundation::Shared<ImageCacheManager>::instance();
}

ImageCacheManager::ImageCacheManager()
    : RemoteImageCache(foundation::Sandbox::caches() / ".contents", "cacheImageCount", 3) {
    // Inside this constructor the call runs this class's own override; the base constructor could
    // not have reached it.
    createDirectories();
}

void ImageCacheManager::createDirectories() {
    using foundation::FileManager;
    FileManager::createDirectoryAtPath(cacheFolder(), true);
    // One call for each of the 256: the folder above stands now, and a sub-folder already
    // there (or anything else by that name) is left as it is. A member's change clears the
    // cache, and so makes them all again: one path whose last name is rewritten in place
    // keeps that to the calls themselves, without a path built and parsed for each.
    constexpr char kDigits[] = "0123456789ABCDEF";
    // The "00" gives replace_filename a last name to replace; without it the first pass would
    // replace the cache folder's own name.
    Path bucket = cacheFolder() / "00";
    char name[3] = {};
    for (int i = 0; i < 256; ++i) {
        // The high four bits pick the first digit and the low four the second: 167 gives 10 and 7,
        // so "A7". The third char stays zero and ends the string.
        name[0] = kDigits[i >> 4];
        name[1] = kDigits[i & 15];
        bucket.replace_filename(name);
        FileManager::createDirectoryAtPath(bucket, false);
    }
}

ImageCacheManager::Path ImageCacheManager::pathForKey(const std::string& key) const {
    return cacheFolder() / key.substr(0, 2) / key;
}

void ImageCacheManager::deleteImageWithURL(const std::optional<std::string>& url) {
    if (!foundation::FileManager::fileExistsAtPath(cacheFolder()))
        return;
    auto key = keyForURL(url);
    if (!key)
        return;
    forgetKey(*key);
    auto path = pathForKey(*key);
    if (foundation::FileManager::fileExistsAtPath(path))
        foundation::FileManager::removeItemAtPath(path);
}

std::shared_ptr<foundation::Operation> ImageCacheManager::checkQueueWithURL(
    const std::string& url) const {
    // Compares the whole URL text, not the key, and skips operations that are not HTTP requests.
    // Null means no match is in the queue.
    for (const auto& operation : downloadQueue().operations()) {
        auto request = std::dynamic_pointer_cast<net::HTTPRequestOperation>(operation);
        if (request && request->request().URL() == url)
            return operation;
    }
    return nullptr;
}

ImageCacheManager::ImagePtr ImageCacheManager::imageWithURL(const std::optional<std::string>& url,
                                                            ImagePtr defaultImage,
                                                            Progress progressHandler,
                                                            Completion completeHandler) {
    // This check must stay ahead of the download, which dereferences the URL.
    if (!keyForURL(url))
        return defaultImage;
    if (auto cached = cachedImageWithURL(url))
        return cached;
    downloadAndStore(
        net::URLRequest(*url, 60, net::URLRequestCachePolicy::ReloadIgnoringLocalCacheData), *url,
        std::move(progressHandler), std::move(completeHandler));
    return defaultImage;
}

ImageCacheManager::ImagePtr ImageCacheManager::imageWithURL(const std::optional<std::string>& url,
                                                            ImagePtr defaultImage,
                                                            Completion block) {
    return imageWithURL(url, std::move(defaultImage), nullptr, std::move(block));
}

ImageCacheManager::ImagePtr ImageCacheManager::imageWithURL(const std::optional<std::string>& url,
                                                            Completion block) {
    // With no default image, a miss returns null at once and the picture comes only through the
    // block.
    return imageWithURL(url, nullptr, nullptr, std::move(block));
}

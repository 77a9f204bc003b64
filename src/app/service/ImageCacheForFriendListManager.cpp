/*
 * Keeps friend-list images in one flat folder and queues a download for each request with a usable
 * URL, whether or not an image is already cached. The base class does the storing and the lookup.
 */
#include "app/service/ImageCacheForFriendListManager.h"

#include "platform/foundation/Sandbox.h"
#include "platform/foundation/Shared.h"
#include "platform/net/URLRequest.h"

ImageCacheForFriendListManager& ImageCacheForFriendListManager::sharedInstance() {
    return foundation::Shared<ImageCacheForFriendListManager>::instance();
}

ImageCacheForFriendListManager::ImageCacheForFriendListManager()
    : RemoteImageCache(foundation::Sandbox::caches() / ".friendList", "friendListCacheImageCount",
                       1) {
    createDirectories();
}

ImageCacheForFriendListManager::Path ImageCacheForFriendListManager::pathForKey(
    const std::string& key) const {
    return cacheFolder() / key;
}

void ImageCacheForFriendListManager::download(const std::optional<std::string>& url,
                                              Completion block) {
    // A URL without a key ends here: nothing is queued, the completion is never called, and the
    // dereference below is not reached.
    if (!keyForURL(url))
        return;
    downloadAndStore(net::URLRequest(*url), *url, nullptr, std::move(block));
}

ImageCacheForFriendListManager::ImagePtr ImageCacheForFriendListManager::imageForFriendListWithURL(
    const std::optional<std::string>& url, Completion block) {
    // The returned image is the cached one, possibly null; a fresh one reaches the caller through
    // the completion.
    download(url, std::move(block));
    return cachedImageWithURL(url);
}

void ImageCacheForFriendListManager::imageForFriendListNoneSyncWithURL(
    const std::optional<std::string>& url) {
    download(url, nullptr);
}

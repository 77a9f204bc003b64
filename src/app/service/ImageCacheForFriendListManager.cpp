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
    if (!keyForURL(url))
        return;
    std::weak_ptr<RemoteImageCache> weak = weak_from_this();
    queueDownload(net::URLRequest(*url), nullptr,
                  [weak, url, block](ImagePtr image, std::string data,
                                     const std::optional<foundation::Error>& error) {
                      if (image) {
                          if (auto self = weak.lock())
                              self->storeImage(image, std::move(data), url);
                      }
                      if (block)
                          block(image, error);
                  });
    countDownload();
}

ImageCacheForFriendListManager::ImagePtr ImageCacheForFriendListManager::imageForFriendListWithURL(
    const std::optional<std::string>& url, Completion block) {
    download(url, std::move(block));
    return cachedImageWithURL(url);
}

void ImageCacheForFriendListManager::imageForFriendListNoneSyncWithURL(
    const std::optional<std::string>& url) {
    download(url, nullptr);
}

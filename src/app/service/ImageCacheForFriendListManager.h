#pragma once

#include <optional>
#include <string>

#include "app/service/RemoteImageCache.h"

namespace foundation {
template <class T>
class Shared;
}

// The image cache of the friend-search lists: files straight in Caches/.friendList, one
// download at a time with the platform's defaults, and a fetch that always downloads
// again.
class ImageCacheForFriendListManager : public RemoteImageCache {
  public:
    static ImageCacheForFriendListManager& sharedInstance();

    // Folder / key.
    Path pathForKey(const std::string& key) const override;

    // Queues a download of the URL (its completion follows on the main queue) and returns
    // what the cache holds now.
    ImagePtr imageForFriendListWithURL(const std::optional<std::string>& url, Completion block);
    // The same download, only storing what it gets.
    void imageForFriendListNoneSyncWithURL(const std::optional<std::string>& url);

  private:
    friend class foundation::Shared<ImageCacheForFriendListManager>;
    ImageCacheForFriendListManager();

    void download(const std::optional<std::string>& url, Completion block);
};

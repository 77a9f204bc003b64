#include "app/service/ImageCacheManager.h"

#include "platform/foundation/FileManager.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/Shared.h"
#include "platform/graphics/Image.h"

ImageCacheManager& ImageCacheManager::sharedInstance() {
    return foundation::Shared<ImageCacheManager>::instance();
}

ImageCacheManager::ImageCacheManager() {
    createDirectories();
}

std::filesystem::path ImageCacheManager::cacheFolder() const {
    return foundation::Sandbox::caches() / ".contents";
}

void ImageCacheManager::createDirectories() {
    using foundation::FileManager;
    auto folder = cacheFolder();
    if (!FileManager::fileExistsAtPath(folder))
        FileManager::createDirectoryAtPath(folder, true);
    for (int i = 0; i < 256; ++i) {
        auto sub = folder / foundation::format("%02X", i);
        if (!FileManager::fileExistsAtPath(sub))
            FileManager::createDirectoryAtPath(sub, true);
    }
}

void ImageCacheManager::clearMemoryCache() {
    memoryCache_.clear();
}

void ImageCacheManager::deleteAllCacheFiles() {
    using foundation::FileManager;
    clearMemoryCache();
    if (FileManager::removeItemAtPath(cacheFolder()))
        createDirectories();
    if (!FileManager::fileExistsAtPath(cacheFolder())) {
        FileManager::createDirectoryAtPath(cacheFolder(), true);
    }
}

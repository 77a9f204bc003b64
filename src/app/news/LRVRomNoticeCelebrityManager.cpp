/*
 * Turns the settings' list into records, archives them in one file and asks the image cache for
 * their pictures. The list passes through the file, not through memory: makeRomNoticeCelebrities
 * saves it, then loadAllImages reads it back with romNoticeCelebrities. When the save fails, the
 * prefetch therefore works on whatever the file then holds.
 */
#include "app/news/LRVRomNoticeCelebrityManager.h"

#include "app/news/LRVRomNoticeCelebrity.h"
#include "app/service/ImageCacheManager.h"
#include "app/support/LRVArchiveFile.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/KeyedArchive.h"
#include "platform/foundation/Sandbox.h"

namespace {

std::filesystem::path archivePath() {
    return LRVRomNoticeCelebrityManager::directoryPath() / "rom_notice_celebrities.dat";
}

}  // namespace

// Runs for reads as well as writes, since archivePath goes through it, so even a first lookup
// creates the folder.
std::filesystem::path LRVRomNoticeCelebrityManager::directoryPath() {
    auto folder = foundation::Sandbox::caches() / "rom_notice_celebrities";
    foundation::FileManager::createDirectoryAtPath(folder, true);
    return folder;
}

bool LRVRomNoticeCelebrityManager::makeRomNoticeCelebrities(const Json& settings) {
    const Json* list = foundation::json::get(settings, "romNoticeCelebrities");
    // Without a list the stored file stays as it is; an empty array does replace it, with an empty
    // list.
    if (!list || !list->is_array())
        return false;
    Celebrities celebrities;
    celebrities.reserve(list->size());
    for (const auto& entry : *list) {
        if (entry.is_object())
            celebrities.push_back(LRVRomNoticeCelebrity::initWithParameters(entry));
    }
    // Saved first, so that the prefetch warms the cache for the new list.
    bool saved = saveCurrentAlerts(celebrities);
    loadAllImages();
    // Reports the save alone; the prefetch has no say in it.
    return saved;
}

std::optional<LRVRomNoticeCelebrityManager::Celebrities>
LRVRomNoticeCelebrityManager::romNoticeCelebrities() {
    auto root = LRVArchiveFile::read(archivePath());
    if (!root || !root->elements())
        return std::nullopt;
    return root->objectsAs<LRVRomNoticeCelebrity>();
}

bool LRVRomNoticeCelebrityManager::saveCurrentAlerts(const Celebrities& celebrities) {
    return foundation::KeyedArchiver::archiveRootObject(foundation::ArchiveValue(celebrities),
                                                        archivePath());
}

void LRVRomNoticeCelebrityManager::loadAllImages() {
    auto celebrities = romNoticeCelebrities();
    if (!celebrities)
        return;
    auto& cache = ImageCacheManager::sharedInstance();
    // The calls serve to fill the cache, so their results are not used; a record without a URL is
    // skipped for that picture.
    for (const auto& celebrity : *celebrities) {
        if (celebrity->userImageURL())
            cache.imageWithURL(*celebrity->userImageURL(), nullptr);
        if (celebrity->postImageURL())
            cache.imageWithURL(*celebrity->postImageURL(), nullptr);
    }
}

/*
 * Reads the stored wallpaper records back through three checks: data present, archive readable,
 * root converting to an array. An empty array passes and comes back as an empty list.
 */
#include "app/service/StoredWallpaperList.h"

#include "platform/foundation/ArchiveValue.h"
#include "platform/foundation/KeyedArchive.h"
#include "platform/foundation/UserDefaults.h"

std::optional<Json> StoredWallpaperList::read() {
    auto data = foundation::UserDefaults::standard().dataForKey("wallpapers");
    if (!data)
        return std::nullopt;
    auto root = foundation::KeyedUnarchiver::unarchiveObjectWithData(*data);
    if (!root)
        return std::nullopt;
    Json list = root->toJson();
    if (!list.is_array())
        return std::nullopt;
    return list;
}

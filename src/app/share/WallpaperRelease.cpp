/*
 * Releases the next stored wallpaper: it stamps the usage log, moves the release and badge
 * counters in the user defaults on by one, and returns the wallpaper's name, or none when all are
 * released.
 */
#include "app/share/WallpaperRelease.h"

#include <cstdint>

#include "app/service/StoredWallpaperList.h"
#include "app/usage/UsageLogPort.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/UserDefaults.h"

std::optional<std::string> WallpaperRelease::releaseGallery(UsageLogPort& log) {
    log.stamp(UsageEvent::SharePostAlertShown, Json());
    auto& defaults = foundation::UserDefaults::standard();
    const std::int64_t count = defaults.integerForKey("wallpapers_count");
    const std::int64_t released = defaults.integerForKey("release_num");
    if (released >= count)
        return std::nullopt;
    // The old count is the zero-based index of the new wallpaper: with release_num 3 and
    // wallpapers_count 10, 4 is stored and entry 3 is named.
    defaults.setInteger(released + 1, "release_num");
    defaults.setInteger(defaults.integerForKey("badge_num") + 1, "badge_num");
    auto list = StoredWallpaperList::read();
    if (!list || released < 0 || static_cast<std::size_t>(released) >= list->size())
        return std::nullopt;
    return foundation::json::stringFromValue(
        foundation::json::get((*list)[static_cast<std::size_t>(released)], "name"));
}

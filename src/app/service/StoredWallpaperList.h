#pragma once

#include <optional>

#include "platform/foundation/JsonFwd.h"

// The reward wallpapers' list as the gallery last stored it: user default "wallpapers",
// keyed-archive data of the record array. Read by the gallery and by the share sequence,
// which unlocks the next wallpaper.
struct StoredWallpaperList {
    // The records; nullopt when missing or damaged.
    static std::optional<Json> read();
};

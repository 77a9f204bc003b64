#pragma once

// One fuzz input: a service answer read by the incentive registry (the repair's list and a
// refused report's error), by the incentive wallpaper groups (stored, restored, looked up,
// dated and counted) and by the gallery (its stored list and the cache file names of its
// records), so none can be made to fail by what the service sends. The
// libFuzzer program and the corpus test both call fuzzOneInput.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/points/GalleryListViewController.h"
#include "app/service/IncentiveDataManager.h"
#include "app/service/IncentiveWallpaperManager.h"
#include "app/support/UserDefaultManager.h"
#include "platform/foundation/ArchiveValue.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/KeyedArchive.h"
#include "platform/foundation/Shared.h"
#include "platform/foundation/UserDefaults.h"

namespace incentivesfuzz {

inline int fuzzOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto value = foundation::json::parse(text);
    if (!value)
        return 0;
    (void)IncentiveDataManager::repairEntries(*value);
    (void)IncentiveDataManager::checkErrorCode(foundation::Error("Lirvane", 400, *value));

    if (const Json* wallpapers = foundation::json::get(*value, "wallpapers");
        wallpapers && wallpapers->is_array()) {
        for (const Json& record : *wallpapers) {
            (void)GalleryListViewController::cachePathOfRecord(record, "imageUrlSmall");
            (void)GalleryListViewController::cachePathOfRecord(record, "imageUrl");
        }
        foundation::UserDefaults::standard().setObject(
            foundation::UserDefaults::dataValue(
                foundation::KeyedArchiver::archivedDataWithRootObject(
                    foundation::ArchiveValue::fromJson(*wallpapers))),
            "wallpapers");
        (void)GalleryListViewController::storedWallPaperInfo();
    }

    auto groups = IncentiveWallpaperManager::groupListOfAnswer(*value);
    if (!groups)
        return 0;
    auto archived = foundation::ArchiveValue::fromJson(*groups);
    if (const auto* elements = archived.elements()) {
        UserDefaultManager::sharedManager().setArrayValue(*elements,
                                                          IncentiveWallpaperManager::kDataKey);
    }
    foundation::Shared<IncentiveWallpaperManager>::reset();
    auto& manager = IncentiveWallpaperManager::sharedManager();
    manager.setBadgeCountToZeroWithWGidentifier(1);
    (void)manager.getNewBadgeCountAll();
    (void)manager.getWallpaperList();
    for (long group : {0L, 1L, 2L}) {
        (void)manager.getWGdisplayTitleWithWGidentifier(group);
        (void)manager.getWGdescriptionWithWGidentifier(group);
        (void)manager.getWGdisplayNameWithWGidentifier(group);
        (void)manager.getWallpaperDataOnlyCompleteWithWGidentifier(group);
        (void)manager.getWdescriptionWithWGidentifier(group, 1);
        (void)manager.getNewBadgeCountWithWGidentifier(group);
    }
    return 0;
}

}  // namespace incentivesfuzz

#pragma once

#include <functional>
#include <optional>

#include "platform/foundation/Error.h"
#include "platform/foundation/Json.h"

namespace foundation {
template <class T>
class Shared;
}

// The shared holder of the member's reward-wallpaper groups: downloaded from the service,
// the last good copy kept in the user defaults ("KEY_INCENTIVE_WALLPAPER_DATA").
class IncentiveWallpaperManager {
  public:
    using Complete = std::function<void(const std::optional<Json>& list)>;
    using Failure = std::function<void(const foundation::Error& error)>;

    static constexpr const char* kDataKey = "KEY_INCENTIVE_WALLPAPER_DATA";

    static IncentiveWallpaperManager& sharedManager();

    // Launch hook: a member's list is downloaded again.
    void applicationDidFinishLaunching();
    // Downloads the group list ("wallpaperGroupDtoList"); a non-empty one is stored and
    // becomes the list, an absent or empty one clears the stored copy. On failure the
    // stored copy becomes the list. Either handler may be empty.
    static void getIncentiveWallpaperWithComplete(Complete complete, Failure withFailure);

    const std::optional<Json>& wallpaperList() const { return wallpaperList_; }

  private:
    friend class foundation::Shared<IncentiveWallpaperManager>;
    IncentiveWallpaperManager();

    // The stored list when it is a non-empty array.
    static std::optional<Json> storedList();

    std::optional<Json> wallpaperList_;
};

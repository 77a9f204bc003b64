#pragma once

#include <optional>
#include <string>

class UsageLogPort;

// The reward wallpapers a finished share unlocks for the gallery, one per share, in the order of
// the stored list: the user defaults count those that exist ("wallpapers_count") and those
// unlocked ("release_num"), and each unlock raises the other tab's badge ("badge_num").
class WallpaperRelease {
  public:
    // Stamps the share's alert, then unlocks the next wallpaper when one is left: its name, or
    // nullopt when none is left or the stored list holds no such entry (it is counted unlocked
    // all the same).
    static std::optional<std::string> releaseGallery(UsageLogPort& log);
};

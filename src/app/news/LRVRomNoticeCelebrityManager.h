#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "platform/foundation/JsonFwd.h"

class LRVRomNoticeCelebrity;

// The example users of the read-only news placeholder, taken from the settings
// ("romNoticeCelebrities") and kept in "rom_notice_celebrities/rom_notice_celebrities.dat"
// of the caches folder, one list per device. No state in memory.
class LRVRomNoticeCelebrityManager {
  public:
    using Celebrities = std::vector<std::shared_ptr<LRVRomNoticeCelebrity>>;

    // Replaces the stored list from the settings; NO when they carry no list or the file
    // cannot be written. Entries that are not objects are skipped.
    static bool makeRomNoticeCelebrities(const Json& settings);
    // The stored list, read afresh; nothing when there is no file (an unreadable one is
    // deleted).
    static std::optional<Celebrities> romNoticeCelebrities();
    static bool saveCurrentAlerts(const Celebrities& celebrities);
    // Asks the image cache for the icon and photo of every stored record.
    static void loadAllImages();
    // The list's folder, made when missing.
    static std::filesystem::path directoryPath();
};

#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/JsonFwd.h"

class LRVRemoteAlert;

// The popular screen's announcements, taken from every settings fetch and kept in
// "populars_alert/alerts.dat" of the caches folder. No state in memory.
class LRVPopularsAlertManager {
  public:
    using Alerts = std::vector<std::shared_ptr<LRVRemoteAlert>>;

    // Rebuilds the stored list from settings "alerts" "popularsAlerts" (none: an empty
    // list); preloads the images of the list stored so far. YES when it was written.
    static bool makePopularAlerts(const Json& settings);
    // The stored list; nothing when there is no archive (or it cannot be read).
    static std::optional<Alerts> popularsAlerts();
    static bool saveCurrentAlerts(const Alerts& alerts);
    // The first stored alert whose window (device time, bounds inside) holds now, whose
    // lowest version the application reaches and that was not handed out before; it is
    // recorded under "popularCheckIdentifiers" at once. Alerts without an identifier
    // could never be recorded and are never handed out.
    static std::shared_ptr<LRVRemoteAlert> currentPopularAlert();
    // Asks the image cache for every stored alert's image.
    static void loadAllImages();
    // The archive's folder, made when missing.
    static std::filesystem::path directoryPath();

    // The user-defaults key of the identifiers handed out so far, oldest first.
    static constexpr const char* kCheckIdentifiersKey = "popularCheckIdentifiers";
};

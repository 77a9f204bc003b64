#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/camera/EditFlow.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Json.h"

namespace foundation {
template <class T>
class Shared;
}

// Announcements of new filters, published as one JSON file on cloud storage. The list is
// fetched at every activation and kept in Caches/filters_alert/alerts.plist so that it
// survives offline starts; each time the edit screen shows, it asks for the next alert
// that is due and gets at most one, which is then marked as handed out for good
// ("CHECKED_FILTERS_ALERTS"). Main thread.
class FiltersAlertManager {
  public:
    // The file's "alerts" value as sent (nothing when it has none).
    using CompleteHandler = std::function<void(const std::optional<Json>& alerts)>;
    using FailHandler = std::function<void(const foundation::Error& error)>;

    static constexpr const char* kCheckedAlertsKey = "CHECKED_FILTERS_ALERTS";

    static FiltersAlertManager& sharedManager();

    // Fetches the file; a success replaces and stores the list; either way the pictures of
    // the list held are preloaded into the image cache.
    void execute();
    void loadFiltersAlertsWithCompleteHandler(CompleteHandler completeHandler,
                                              FailHandler failHandler);
    // Writes the list to "alerts.plist" atomically; false when there is no list or folder,
    // the list holds a value a property list cannot hold, or the write failed.
    bool save();
    // Asks the image cache for every alert's picture.
    void loadImages();
    // The first alert that is due and was not handed out before, now marked as handed out.
    std::optional<Json> filtersAlertBeforeCheck();
    // The same, as the editor shows it (`filterAlertFrom`).
    std::optional<EditFlow::FilterAlert> dueFilterAlert();
    // An alert's picture ("imageurl", empty without one) and, when it has a message in the
    // user's language (`messageAtSelectLocaleFromAlert`), that message's "title" and
    // "message" as text (empty when absent); neither without such a message.
    static EditFlow::FilterAlert filterAlertFrom(const Json& alert);
    // The alert's message in the first preferred language, else in "en".
    static std::optional<Json> messageAtSelectLocaleFromAlert(const Json& alert);
    // The bundle's "CFBundleVersion" as a decimal number; 0 when absent.
    static float appVersion();
    // Whether now lies in the window, both ends included, read as "yyyy-MM-dd HH:mm:ss"
    // in the system zone. No start is no lower bound; a missing or unreadable end, or an
    // unreadable start, is never due.
    static bool checkAlertTimeWithStarDateString(
        const std::optional<std::string>& startDate,
        const std::optional<std::string>& withEndDateString);

    // The list held, read from "alerts.plist" when none is held yet.
    const std::optional<Json>& filtersAlerts();
    // Caches/filters_alert, made when missing; nothing when it cannot be made.
    std::optional<std::filesystem::path> directoryPath() const;

  private:
    friend class foundation::Shared<FiltersAlertManager>;
    FiltersAlertManager() = default;
    static std::weak_ptr<FiltersAlertManager> weakSelf();

    std::optional<Json> filtersAlerts_;
};

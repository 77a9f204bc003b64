/*
 * Keeps a list of alerts in an archive file and hands them out one at a time. makePopularAlerts
 * turns settings into the stored list; currentPopularAlert reads it back and walks it in order,
 * with isCurrent as the test. The identifiers already handed out live in the user defaults, apart
 * from the archive, and so outlast a rewritten list.
 */
#include "app/timeline/LRVPopularsAlertManager.h"

#include "app/service/ImageCacheManager.h"
#include "app/support/LRVArchiveFile.h"
#include "app/timeline/LRVRemoteAlert.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/KeyedArchive.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/Version.h"

namespace {

std::filesystem::path archivePath() {
    return LRVPopularsAlertManager::directoryPath() / "alerts.dat";
}

// A missing start, end or version sets no limit. Both bounds belong to the window: with start 100
// and end 200 an alert passes at 100 and at 200 and fails at 201. Equal versions pass too. Times
// are compared as plain numbers, so `now` has to be on the scale of the stored dates.
bool isCurrent(const LRVRemoteAlert& alert, double now, const std::string& version,
               const Json& shown) {
    if (!alert.alertId())
        return false;
    if (alert.startDate() && *alert.startDate() > now)
        return false;
    if (alert.endDate() && *alert.endDate() < now)
        return false;
    if (alert.fromVer() && foundation::version::compare(*alert.fromVer(), version) > 0)
        return false;
    // `shown` comes from the defaults as loose JSON, so entries that are not strings are passed
    // over.
    for (const auto& identifier : shown) {
        if (identifier.is_string() && identifier.get<std::string>() == *alert.alertId())
            return false;
    }
    return true;
}

}  // namespace

std::filesystem::path LRVPopularsAlertManager::directoryPath() {
    auto folder = foundation::Sandbox::caches() / "populars_alert";
    // archivePath goes through here, so the folder is made before the archive is first written.
    foundation::FileManager::createDirectoryAtPath(folder, true);
    return folder;
}

bool LRVPopularsAlertManager::makePopularAlerts(const Json& settings) {
    Alerts alerts;
    if (const Json* list = foundation::json::get(settings, {"alerts", "popularsAlerts"});
        list && list->is_array()) {
        for (const auto& entry : *list) {
            if (auto alert = LRVRemoteAlert::initWithDictionary(entry))
                alerts.push_back(std::move(alert));
        }
    }
    loadAllImages();
    return saveCurrentAlerts(alerts);
}

std::optional<LRVPopularsAlertManager::Alerts> LRVPopularsAlertManager::popularsAlerts() {
    auto root = LRVArchiveFile::read(archivePath());
    if (!root || !root->elements())
        return std::nullopt;
    return root->objectsAs<LRVRemoteAlert>();
}

bool LRVPopularsAlertManager::saveCurrentAlerts(const Alerts& alerts) {
    return foundation::KeyedArchiver::archiveRootObject(foundation::ArchiveValue(alerts),
                                                        archivePath());
}

void LRVPopularsAlertManager::loadAllImages() {
    auto alerts = popularsAlerts();
    if (!alerts)
        return;
    for (const auto& alert : *alerts) {
        if (alert->imageurl())
            ImageCacheManager::sharedInstance().imageWithURL(*alert->imageurl(), nullptr);
    }
}

std::shared_ptr<LRVRemoteAlert> LRVPopularsAlertManager::currentPopularAlert() {
    auto alerts = popularsAlerts();
    if (!alerts)
        return nullptr;
    auto& defaults = foundation::UserDefaults::standard();
    Json shown = defaults.arrayForKey(kCheckIdentifiersKey).value_or(Json::array());
    const double now = foundation::Clock::current().now();
    const std::string version = foundation::Bundle::main().shortVersion();
    for (const auto& alert : *alerts) {
        if (!isCurrent(*alert, now, version, shown))
            continue;
        // Recorded before the alert is returned, so each successful call uses one up: with A and B
        // both current, the calls give A, then B, then null. The identifier can be dereferenced
        // because isCurrent refuses alerts without one.
        shown.push_back(*alert->alertId());
        defaults.setObject(shown, kCheckIdentifiersKey);
        defaults.synchronize();
        return alert;
    }
    return nullptr;
}

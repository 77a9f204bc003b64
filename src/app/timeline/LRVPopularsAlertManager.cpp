#include "app/timeline/LRVPopularsAlertManager.h"

#include "app/service/ImageCacheManager.h"
#include "app/service/LRVArchiveFile.h"
#include "app/timeline/LRVRemoteAlert.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/KeyedArchive.h"
#include "platform/foundation/Sandbox.h"

namespace {

std::filesystem::path archivePath() {
    return LRVPopularsAlertManager::directoryPath() / "alerts.dat";
}

}  // namespace

std::filesystem::path LRVPopularsAlertManager::directoryPath() {
    auto folder = foundation::Sandbox::caches() / "populars_alert";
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

/*
 * Decides which application offers to show, leaving out those whose application was on the device
 * beforehand. removeExceptedPointItems() filters the list and asks isAlreadyHaveApp() about open
 * install offers. That method trusts a stored record first and tests the URL scheme only when
 * there is none. An application not found at that first test gets a record, kept in one file per
 * application identifier, so installing it later does not hide its offer.
 */
#include "app/points/LRVAppToAppManager.h"

#include <system_error>

#include "app/points/LRVAppToApp.h"
#include "app/points/LRVPointItem.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/KeyedArchive.h"
#include "platform/foundation/Sandbox.h"

namespace {

// The identifier names a file of its own: one component, nothing that climbs out of the
// folder or hides in it.
bool isAppRecordFileName(const std::string& name) {
    // The limit of 200 leaves room for the ".dat" added later, which makes a name of at most 204
    // bytes.
    if (name.empty() || name == "." || name == ".." || name.size() > 200)
        return false;
    for (char c : name) {
        // The cast matters where char is signed: bytes of 0x80 and above, as in UTF-8 text, would
        // be negative and be refused as control characters.
        if (c == '/' || c == '\\' || c == '\0' || static_cast<unsigned char>(c) < 0x20)
            return false;
    }
    return true;
}

}  // namespace

bool LRVAppToAppManager::isDownloadedApp(const LRVPointItem& item, const CanOpenURL& canOpenURL) {
    if (item.pointGrantType() != LRVPointItem::kCategoryAppInstall || !item.urlScheme())
        return false;
    // An empty canOpenURL counts as not installed.
    return canOpenURL && canOpenURL(*item.urlScheme());
}

// The order of the steps carries the rule. On the first load the application is missing, so a
// record is saved and the answer is false. The user then installs it, and on the next load the
// record answers false again before the URL scheme is tested, so the offer stays.
bool LRVAppToAppManager::isAlreadyHaveApp(LRVPointItem& item, const CanOpenURL& canOpenURL) {
    if (item.appId()) {
        if (auto record = appToAppFromDocumentWithAppId(*item.appId()))
            return record->isAlreadyHave();
    }
    if (isDownloadedApp(item, canOpenURL)) {
        // No record: the test repeats on the next load.
        item.beAlreadyHaveAppStataus();
        return true;
    }
    saveAppToAppFromPointItem(item);
    return false;
}

std::vector<LRVAppToAppManager::Item> LRVAppToAppManager::removeExceptedPointItems(
    const std::vector<Item>& items, const CanOpenURL& canOpenURL) {
    std::vector<Item> visible;
    visible.reserve(items.size());
    for (const auto& item : items) {
        // Null items are dropped together with those already marked; the remaining ones keep their
        // order.
        if (!item || item->pointGetStatus() == LRVPointItem::kStatusAlreadyHave)
            continue;
        // The tests stop at the first that holds, so isAlreadyHaveApp(), which may write a record
        // or change the item, runs only for open install offers.
        if (item->pointGrantType() != LRVPointItem::kCategoryAppInstall ||
            item->pointGetStatus() != LRVPointItem::kStatusOpen ||
            !isAlreadyHaveApp(*item, canOpenURL))
            visible.push_back(item);
    }
    return visible;
}

std::shared_ptr<LRVAppToApp> LRVAppToAppManager::appToAppFromDocumentWithAppId(
    const std::string& appId) {
    auto path = filePathForAppToApp(appId);
    // An identifier unfit for a file name has no path and so counts as having no record.
    if (!path || !foundation::FileManager::fileExistsAtPath(*path))
        return nullptr;
    foundation::Error error;
    auto root = foundation::KeyedUnarchiver::unarchiveObjectWithFile(*path, &error);
    auto record = root ? root->objectAs<LRVAppToApp>() : nullptr;
    if (!record) {
        // An unreadable record is replaced by an empty archive and counts as absent.
        foundation::KeyedArchiver::archiveRootObject(foundation::ArchiveValue(), *path);
        return nullptr;
    }
    return record;
}

// Writes over any earlier record of the same application. Returns false when the item has no
// identifier or the identifier cannot name a file.
bool LRVAppToAppManager::saveAppToAppFromPointItem(const LRVPointItem& item) {
    if (!item.appId())
        return false;
    auto path = filePathForAppToApp(*item.appId());
    if (!path)
        return false;
    return foundation::KeyedArchiver::archiveRootObject(
        foundation::ArchiveValue(LRVAppToApp::initWithPointItem(item)), *path);
}

std::optional<LRVAppToAppManager::Path> LRVAppToAppManager::filePathForAppToApp(
    const std::string& appId) {
    // Checked before the folders are touched, so a refused identifier creates nothing on disk.
    if (!isAppRecordFileName(appId))
        return std::nullopt;
    Path folder =
        checkDirectoryComponents({".InternalAppToApp", "Apps"}, foundation::Sandbox::documents());
    return folder / (appId + ".dat");
}

// Walks down from inDirectory one name at a time, creating each level that is missing before going
// on, so that a parent exists before its child is made.
LRVAppToAppManager::Path LRVAppToAppManager::checkDirectoryComponents(
    const std::vector<std::string>& names, const Path& inDirectory) {
    Path path = inDirectory;
    for (const auto& name : names) {
        path /= name;
        bool isDirectory = false;
        // Existing is not enough: a plain file of that name also leads to the creation call.
        if (!foundation::FileManager::fileExistsAtPath(path, &isDirectory) || !isDirectory)
            foundation::FileManager::createDirectoryAtPath(path, false);
    }
    return path;
}

#include "app/service/CommonDataManager.h"

#include "app/service/LRVAccountManager.h"
#include "app/service/LRVUserAccount.h"
#include "app/support/LRVArchiveFile.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/KeyedArchive.h"
#include "platform/foundation/Shared.h"

CommonDataManager::CommonDataManager() : observerAnchor_(std::make_shared<int>(0)) {
    LRVAccountManager::currentAccount().addObserver(
        std::shared_ptr<LRVUserAccountObserver>(observerAnchor_, this));
}

CommonDataManager::~CommonDataManager() {
    // The account may already be gone (between tests); the anchor lapses either way.
    if (LRVAccountManager::hasSharedInstance()) {
        if (const auto& account = LRVAccountManager::sharedInstance().currentAccountPointer())
            account->removeObserver(this);
    }
}

void CommonDataManager::userAccountDidChangeSNSIdentity(LRVUserAccount&) {
    clearAllData();
}

std::optional<CommonDataManager::Path> CommonDataManager::filePath() const {
    auto name = fileName();
    if (!name)
        return std::nullopt;
    auto folder = LRVAccountManager::currentAccount().directoryURLForCaches();
    if (!foundation::FileManager::createDirectoryAtPath(folder, true))
        return std::nullopt;
    return folder / *name;
}

void CommonDataManager::addObserver(const std::shared_ptr<CommonDataManagerObserver>& observer) {
    observers_.add(observer);
}

void CommonDataManager::removeObserver(const CommonDataManagerObserver* observer) {
    observers_.remove(observer);
}

std::optional<foundation::ArchiveValue> CommonDataManager::loadArchivedObject() const {
    auto path = filePath();
    if (!path)
        return std::nullopt;
    return LRVArchiveFile::read(*path);
}

bool CommonDataManager::saveArchive() {
    loadManagedDataIfNeeded();
    auto value = archiveValueOfManagedData();
    auto path = filePath();
    if (!path)
        return false;
    if (value)
        return foundation::KeyedArchiver::archiveRootObject(*value, *path);
    return foundation::FileManager::removeItemAtPath(*path);
}

void CommonDataManager::removeArchiveAndAllData() {
    if (auto path = filePath())
        foundation::FileManager::removeItemAtPath(*path);
    clearAllData();
}

void CommonDataManager::clearAllData() {
    dropManagedData();
    saveArchive();
    for (const auto& observer : observers_.snapshot())
        observer->commonDataManagerDidClearAllData(*this);
}

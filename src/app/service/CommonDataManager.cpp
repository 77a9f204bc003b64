/*
 * Keeps one archived list in step with the signed-in member. Session changes arrive through
 * memberSessionDidBegin and memberSessionDidEnd; the latter decides whether to swap the list,
 * empty it or leave it alone. Loading, saving and deleting go through filePath, which asks for the
 * current account on every call, so the same keeper reads and writes another file once the member
 * changes.
 */
#include "app/service/CommonDataManager.h"

#include "app/service/LRVAccountManager.h"
#include "app/service/LRVUserAccount.h"
#include "app/service/MemberSession.h"
#include "app/support/LRVArchiveFile.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/KeyedArchive.h"
#include "platform/foundation/Shared.h"

CommonDataManager::CommonDataManager() : observerAnchor_(std::make_shared<int>(0)) {
    // This pointer shares the anchor's lifetime but points at the keeper, since shared_from_this
    // can't be used inside a constructor. It does not own the keeper.
    LRVAccountManager::holdInMemberSessions(std::shared_ptr<MemberScoped>(observerAnchor_, this));
}

// The anchor lapses with the keeper, and the session forgets it.
CommonDataManager::~CommonDataManager() = default;

void CommonDataManager::memberSessionDidBegin(const std::shared_ptr<const MemberSession>& session) {
    session_ = session;
}

void CommonDataManager::memberSessionDidEnd(const MemberSession&, const MemberSession& next) {
    // After a change of member, clearing is enough, because the reload then comes from the new
    // member's file. After a content reset the member's own file has to go too, and lists of other
    // content stay untouched.
    if (next.start() != MemberSession::Start::ContentReset)
        clearAllData();
    else if (holdsMemberContent())
        removeArchiveAndAllData();
}

std::optional<CommonDataManager::Path> CommonDataManager::filePath() const {
    auto name = fileName();
    // Checked before the folder is made, so a keeper without a file name leaves nothing on disk.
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
    // Without this load, a save before the first read would find no data and delete the existing
    // file.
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
    // Observers are told after the save, so they find the keeper already reloaded. Walking a
    // snapshot lets them add or remove observers meanwhile.
    for (const auto& observer : observers_.snapshot())
        observer->commonDataManagerDidClearAllData(*this);
}

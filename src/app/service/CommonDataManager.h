#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/service/CommonDataManagerObserver.h"
#include "app/service/MemberScoped.h"
#include "platform/foundation/ArchiveValue.h"
#include "platform/foundation/WeakSet.h"

// The base of the per-member archived lists: one archived object per member, in the
// current member's caches folder, loaded when first read, written when told, with weakly held
// observers told of each clear. It hangs off the member's session: when another member signs in
// the new member's list replaces it; when the member's content is reset, a list of that content
// is emptied. Subclasses derive from TypedCommonDataManager, which holds the data in their own
// shape. Main thread only.
class CommonDataManager : public MemberScoped,
                          public std::enable_shared_from_this<CommonDataManager> {
  public:
    using Path = std::filesystem::path;

    // Hangs off the current session.
    CommonDataManager();
    ~CommonDataManager() override;
    CommonDataManager(const CommonDataManager&) = delete;
    CommonDataManager& operator=(const CommonDataManager&) = delete;

    void memberSessionDidBegin(const std::shared_ptr<const MemberSession>& session) override;
    void memberSessionDidEnd(const MemberSession& ended, const MemberSession& next) override;

    // The current member's caches folder (made when missing) joined with fileName();
    // nullopt when the folder cannot be made or the keeper names no file.
    std::optional<Path> filePath() const;
    virtual std::optional<std::string> fileName() const { return std::nullopt; }

    void addObserver(const std::shared_ptr<CommonDataManagerObserver>& observer);
    void removeObserver(const CommonDataManagerObserver* observer);
    const foundation::WeakSet<CommonDataManagerObserver>& observers() const { return observers_; }

    // Writes the data (loading it first when none is held) as a keyed archive to
    // filePath(); with no data, deletes the file. Whether that succeeded.
    bool saveArchive();
    // Drops the data and saves, which reloads the now-current member's file and writes
    // it back (or deletes it); then tells every live observer once.
    void clearAllData();
    // Empties the list of the member still signed in: deletes the file, then clears
    // (clearing alone would reload the list from this member's own file and write it back).
    void removeArchiveAndAllData();

  protected:
    // The session the list is kept for, which its requests are sent in; never null while the
    // account manager that began it lives.
    std::shared_ptr<const MemberSession> session() const { return session_.lock(); }

    // Whether the list holds what the member made or was told of (posts, news, the profile),
    // which a reset of the member's content deletes; a list of other users' content stays.
    virtual bool holdsMemberContent() const { return false; }

    // The archived object at filePath(); nothing when there is no file. A file that
    // cannot be decoded is deleted and reads as nothing.
    std::optional<foundation::ArchiveValue> loadArchivedObject() const;

    // The held data, for saving and clearing.
    virtual void loadManagedDataIfNeeded() = 0;
    virtual std::optional<foundation::ArchiveValue> archiveValueOfManagedData() const = 0;
    virtual void dropManagedData() = 0;

    // A weak reference for the handlers of requests: a keeper that has gone away (or is
    // not owned by a shared pointer) is not called back.
    template <class Self>
    static std::weak_ptr<Self> weakSelf(Self& self) {
        return std::static_pointer_cast<Self>(self.weak_from_this().lock());
    }

  private:
    foundation::WeakSet<CommonDataManagerObserver> observers_;
    // Lends the session a weak reference whose life ends with this keeper.
    std::shared_ptr<int> observerAnchor_;
    std::weak_ptr<const MemberSession> session_;
};

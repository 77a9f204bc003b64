#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/service/LRVUserAccountObserver.h"
#include "app/service/MemberScoped.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Json.h"

namespace foundation {
template <class T>
class Shared;
}

// The shared holder of the member's incentive-wallpaper groups: downloaded from the
// service, the last good copy kept in the user defaults ("KEY_INCENTIVE_WALLPAPER_DATA"),
// looked up by group ("wgIdentifier") and wallpaper ("widentifier"), with "new" badges
// counted against the completed count recorded when each group's screen was last opened
// ("KEY_INCENTIVE_WALLPAPER_COMPLETE_COUNT"). The groups and counts are the member's: they hang
// off the member's session and go when another member (or the device-only user) signs in, and a
// list answered for an ended session is not kept. Main thread only.
class IncentiveWallpaperManager : public LRVUserAccountObserver, public MemberScoped {
  public:
    using Complete = std::function<void(const std::optional<Json>& list)>;
    using Failure = std::function<void(const foundation::Error& error)>;

    static constexpr const char* kDataKey = "KEY_INCENTIVE_WALLPAPER_DATA";
    static constexpr const char* kCompleteCountKey = "KEY_INCENTIVE_WALLPAPER_COMPLETE_COUNT";

    static IncentiveWallpaperManager& sharedManager();
    ~IncentiveWallpaperManager() override;

    // Launch hook: a member's list is downloaded again.
    void applicationDidFinishLaunching();
    // Downloads the group list ("wallpaperGroupDtoList"); a non-empty one is stored and
    // becomes the list (wallpapers not begun yet left out), an absent or empty one clears
    // the stored copy. On failure the stored copy becomes the list. Either handler may be
    // empty.
    static void getIncentiveWallpaperWithComplete(Complete complete, Failure withFailure);

    // Leaving membership forgets the groups and the opened counts.
    void userAccountDidChangeSNSIdentity(LRVUserAccount& account) override;
    // Another member (or the device-only user) is signed in: the earlier member's groups and
    // opened counts go, before anything shows them to the next one.
    // The session of the moment, told by the account manager: the one its requests are sent in.
    void memberSessionDidBegin(const std::shared_ptr<const MemberSession>& session) override {
        session_ = session;
    }
    void memberSessionDidEnd(const MemberSession& ended, const MemberSession& next) override;

    const std::optional<Json>& wallpaperList() const { return wallpaperList_; }
    // There is a non-empty list.
    bool checkWallpaperData() const;
    // The list after the limit dates were applied.
    const std::optional<Json>& getWallpaperList();

    // Lookups of the first group with the identifier (nullopt without one); descriptions
    // and names have their "\n" escapes turned into line breaks, titles are as sent.
    std::optional<std::string> getWGdisplayTitleWithWGidentifier(long wgIdentifier) const;
    std::optional<std::string> getWGdescriptionWithWGidentifier(long wgIdentifier) const;
    std::optional<std::string> getWGdisplayNameWithWGidentifier(long wgIdentifier) const;
    std::optional<Json> getWallpaperDataWithWGidentifier(long wgIdentifier) const;
    // The group's wallpapers whose "wcompleteType" is 1, in order.
    std::optional<Json> getWallpaperDataOnlyCompleteWithWGidentifier(long wgIdentifier) const;
    std::optional<Json> getWdataWithWGidentifier(long wgIdentifier, long withWidentifier) const;
    std::optional<std::string> getWdescriptionWithWGidentifier(long wgIdentifier,
                                                               long WithWidentifier) const;

    // Completed wallpapers over every group with the identifier.
    long getCompleteCountWithWGidentifier(long wgIdentifier) const;
    // The completed count recorded when the group's screen was last opened (0 without one).
    long getOpenedCountWithWGidentifier(long wgIdentifier) const;
    // Completed minus opened; not clamped (negative when completions were taken back).
    long getNewBadgeCountWithWGidentifier(long wgIdentifier) const;
    long getNewBadgeCountAll() const;
    // Records the group's completed count as seen.
    void setBadgeCountToZeroWithWGidentifier(long wgIdentifier);
    // Drops the groups all of whose wallpapers have not begun yet.
    void procLimitDateWithWGidentifier();

    // "\n" escapes (a backslash and the letter n) as line breaks.
    static std::string unescapedText(const std::string& text);
    // The answer's group list: nullopt unless an array.
    static std::optional<Json> groupListOfAnswer(const Json& answer);

  private:
    friend class foundation::Shared<IncentiveWallpaperManager>;
    IncentiveWallpaperManager();

    // The stored list when it is a non-empty array.
    static std::optional<Json> storedList();
    const Json* groupWithIdentifier(long wgIdentifier) const;
    std::optional<std::string> groupText(long wgIdentifier, const char* key, bool unescape) const;
    // Forgets the groups, the stored copy and the opened counts.
    void forgetGroups();

    std::optional<Json> wallpaperList_;
    // Lends this manager's lifetime to the session's weak table.
    std::shared_ptr<int> observerAnchor_;
    std::weak_ptr<const MemberSession> session_;
};
